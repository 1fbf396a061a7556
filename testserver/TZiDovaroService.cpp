/*
 * Answers the club programs' service calls, mostly from the tenant's SQLite file. Register()
 * enters the handlers in the server's routing table; the server then calls one after it has parsed
 * the parameters and checked the token and the tenant. A handler reads its parameters by name from
 * TServiceCall, takes this thread's database connection from aCall.Tenant() where it needs data,
 * and returns a reply. Failures are thrown and become error replies in the server's dispatch. The
 * handlers keep no state between calls.
 */
#include "testserver/TZiDovaroService.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "testserver/EServiceFault.h"
#include "testserver/TChangeSetApplier.h"
#include "testserver/TClubEntitySets.h"
#include "testserver/TColumnValues.h"
#include "testserver/TDatasetCodec.h"
#include "testserver/TDatasetQuery.h"
#include "testserver/TDoorEntries.h"
#include "testserver/TServiceCall.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QJsonArray>

namespace {

const QString Endpoint = QStringLiteral("vrk/apimt");
const QString Interface = QStringLiteral("ziDovaroService");

// The row with the lowest Id counts as the settings. A column name cannot be bound as a parameter,
// so it is quoted into the statement. NULL reads as an empty string.
QString SettingsValue(const QSqlDatabase &aDb, const QString &aColumn)
{
    return TSql::Scalar(
               aDb, QStringLiteral("SELECT %1 FROM Settings ORDER BY Id LIMIT 1").arg(TSql::Quote(aColumn)))
        .toString();
}

// Gives the member's role, 0 for a member whose role is NULL, and -1 when no row fits. A null
// aPasswordHash skips the password check. Names may repeat: with two rows of one name holding
// roles 2 and 5, a hash that matches only the second gives 5.
int RoleOf(const QSqlDatabase &aDb, const QString &aUser, const QString *aPasswordHash)
{
    QSqlQuery q =
        TSql::Exec(aDb, QStringLiteral("SELECT RoleID, Password FROM Members WHERE NomComplet = ?"), {aUser});
    while (q.next()) {
        // Letter case is ignored, so "AB12" matches "ab12". A mismatch moves on to the next member
        // of that name instead of ending the search.
        if (aPasswordHash && q.value(1).toString().compare(*aPasswordHash, Qt::CaseInsensitive) != 0)
            continue;
        return q.value(0).isNull() ? 0 : q.value(0).toInt();
    }
    return -1;
}

TServerReply GetServerName(TServiceCall &aCall)
{
    return TServerReply::Value(aCall.Server().Config().ServerName);
}

// A wrong name or password is a normal reply with the value -1, not an error status. sPassword is
// compared as it arrives, so the client has to send it in the form the Members table stores.
TServerReply ValidUser(TServiceCall &aCall)
{
    const QString hash = aCall.Text(QStringLiteral("sPassword"));
    return TServerReply::Value(RoleOf(aCall.Tenant(), aCall.Text(QStringLiteral("sUserName")), &hash));
}

// Asks for the role by name alone. If several members share the name, the first row the query
// returns decides.
TServerReply GetRoleID(TServiceCall &aCall)
{
    return TServerReply::Value(RoleOf(aCall.Tenant(), aCall.Text(QStringLiteral("Usr")), nullptr));
}

TServerReply GetCurrentClubSeason(TServiceCall &aCall)
{
    return TServerReply::Value(SettingsValue(aCall.Tenant(), QStringLiteral("CurrentClubSeason")));
}

TServerReply GetCurrentFundRaising(TServiceCall &aCall)
{
    return TServerReply::Value(SettingsValue(aCall.Tenant(), QStringLiteral("CurrentFundRaising")));
}

TServerReply GetMembers(TServiceCall &aCall)
{
    // TMembers has to stay in the schema of the Full profile, because the result of Find() is
    // dereferenced directly.
    const TEntityClass &members = *TEntitySchema::Find(QStringLiteral("TMembers"), TBuildProfile::Full);
    const bool active = aCall.Boolean(QStringLiteral("IsFilterActive"));
    const QJsonArray list =
        TClubEntitySets::List(aCall.Tenant(), members, active ? QStringLiteral("Actif = 1") : QString(), {},
                              QStringLiteral("NomComplet"));
    return TServerReply::Object(QJsonObject{{QStringLiteral("value"), list}});
}

// Both formats are written from the same image, so they differ only in encoding. The query runs
// before the format is compared, so an unknown format is refused only after the statement has run.
// Format names must match exactly, case included.
TServerReply GetFDDataset(TServiceCall &aCall)
{
    const QString format = aCall.Text(QStringLiteral("StreamFormat"));
    QSqlDatabase db = aCall.Tenant();
    const TDatasetImage image =
        TDatasetQuery::Run(db, aCall.Text(QStringLiteral("TableName")), aCall.Text(QStringLiteral("sqlQry")));
    if (format == QLatin1String("FireDAC-JSON"))
        return TServerReply::Stream(TDatasetCodec::WriteJson(image), QByteArrayLiteral("application/json"));
    if (format == QLatin1String("FireDAC-Binary"))
        return TServerReply::Stream(TDatasetCodec::WriteBinary(image),
                                    QByteArrayLiteral("application/octet-stream"));
    throw EServiceFault(400, QStringLiteral("UnsupportedFormat"),
                        QStringLiteral("Unsupported stream format \"%1\"").arg(format));
}

// Serves both delta operations, which differ only in how the body is encoded. The body is the
// change set itself, so the table name has to come as the single path argument.
TServerReply ApplyChangeSet(TServiceCall &aCall, bool aBase64)
{
    if (aCall.PathArguments().size() != 1)
        throw EServiceFault(400, QStringLiteral("MissingParameter"), QStringLiteral("Missing table name"));
    const QString table = aCall.PathArguments().first();
    // The table is logged before the body is decoded, and the rows before they are applied, so a
    // change set that fails later still shows in the log how far it got.
    aCall.Log().Parameters.insert(QStringLiteral("aTableName"), table);
    aCall.Log().ChangeSetTable = table;
    const QByteArray &body = aCall.Request().Body;
    const TDatasetImage image =
        aBase64 ? TChangeSetApplier::DecodeBase64(body) : TChangeSetApplier::DecodeBinary(body);
    aCall.Log().ChangeRows = TChangeSetApplier::LogRows(image);
    QSqlDatabase db = aCall.Tenant();
    TChangeSetApplier::Apply(db, table, image);
    return TServerReply::NoContent();
}

// Rows that the statement yields are not sent back, the reply is empty; GetFDDataset() is the call
// that returns rows.
TServerReply ExecuteQry(TServiceCall &aCall)
{
    // Read but not used further: the statement itself names its tables.
    aCall.Text(QStringLiteral("TableName"));
    // The SQLite driver refuses a text holding more than one statement.
    TSql::Exec(aCall.Tenant(), aCall.Text(QStringLiteral("sqlQry")));
    return TServerReply::NoContent();
}

// Adds a block of consecutive ticket numbers for one member and seller. With a start of 101 and a
// quantity of 50 it covers 101 to 150; if one of these exists in the same fund raising, the call
// ends with 409 before the first insert.
TServerReply DistribAddTicket(TServiceCall &aCall)
{
    const QString fundRaising = aCall.Text(QStringLiteral("aFundRaisingName"));
    const QString seller = aCall.Text(QStringLiteral("aSellerName"));
    const int memberID = aCall.Integer(QStringLiteral("aMemberID"));
    const int first = aCall.Integer(QStringLiteral("aStartingNumber"));
    const int quantity = aCall.Integer(QStringLiteral("aQtyPerMember"));
    const double withTaxes = aCall.Double(QStringLiteral("fAvecTx"));
    const double withoutTaxes = aCall.Double(QStringLiteral("fSansTx"));
    // Bounds the insert loop below. 100000 is still accepted, and 0 passes as a call that adds
    // nothing.
    if (quantity < 0 || quantity > 100000)
        throw EServiceFault(400, QStringLiteral("InvalidParameter"),
                            QStringLiteral("Invalid ticket quantity"));
    QSqlDatabase db = aCall.Tenant();
    TSql::InTransaction(db, [&] {
        // Counts over the same half-open range that the loop fills: the start is included, start
        // plus quantity is not. The two have to change together.
        const int taken =
            TSql::Scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? "
                                        "AND BilletNo >= ? AND BilletNo < ?"),
                         {fundRaising, first, first + quantity})
                .toInt();
        if (taken > 0)
            throw EServiceFault(409, QStringLiteral("TicketExists"),
                                QStringLiteral("%1 of these ticket numbers already exist").arg(taken));
        // New tickets start with Vendu and Annule at 0. Now() is called for each row, so the time
        // stamps within a block may differ.
        for (int n = first; n < first + quantity; ++n)
            TSql::Exec(
                db,
                QStringLiteral(
                    "INSERT INTO Billets (FundRaisingName, BilletNo, MemberID, Vendeur, Vendu, Annule, "
                    "PrixAvecTx, PrixSansTx, TimeStamp) VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?)"),
                {fundRaising, n, memberID, seller, withTaxes, withoutTaxes, TColumnValues::Now()});
    });
    return TServerReply::NoContent();
}

// BETWEEN includes both ends, so 101 to 150 covers 50 numbers; adding takes a start and a quantity
// instead. Numbers that do not exist are passed over, and a start above the end deletes nothing,
// with the same empty reply.
TServerReply DistribDeleteTicket(TServiceCall &aCall)
{
    TSql::Exec(aCall.Tenant(),
               QStringLiteral("DELETE FROM Billets WHERE FundRaisingName = ? AND BilletNo BETWEEN ? AND ?"),
               {aCall.Text(QStringLiteral("aFundRaisingName")),
                aCall.Integer(QStringLiteral("aNoTicketStart")),
                aCall.Integer(QStringLiteral("aNoTicketEnd"))});
    return TServerReply::NoContent();
}

TServerReply SetEntry(TServiceCall &aCall)
{
    // aEconoBandwidth only trims what a client shows; the answer is the same number.
    aCall.Boolean(QStringLiteral("aEconoBandwidth"));
    QSqlDatabase db = aCall.Tenant();
    return TServerReply::Value(TDoorEntries::SetEntry(db, aCall.Text(QStringLiteral("aFundRaisingName")),
                                                      aCall.Integer(QStringLiteral("aBilletNo")),
                                                      aCall.Integer(QStringLiteral("aDoorID"))));
}

TServerReply GetNBEntry(TServiceCall &aCall)
{
    return TServerReply::Value(TDoorEntries::Count(aCall.Tenant(),
                                                   aCall.Text(QStringLiteral("aFundRaisingName")),
                                                   aCall.Integer(QStringLiteral("aDoorID"))));
}

// The ticket documents: the request is checked and logged, and the answer says in plain text
// that this server sends no e-mail and makes no PDF.
TServerReply SendTicket(TServiceCall &aCall)
{
    // One list serves both operations registered with this handler, the attachment and the
    // hyperlink, so a parameter added here applies to both.
    for (const QString &name :
         {QStringLiteral("aLang"), QStringLiteral("aAppName"), QStringLiteral("aFundRaisingName"),
          QStringLiteral("aTicketLine"), QStringLiteral("aSendTo"), QStringLiteral("aSendFrom"),
          QStringLiteral("aCC")})
        aCall.Text(name);
    return TServerReply::Value(
        QStringLiteral("Aucun courriel envoyé : le serveur local n'envoie pas de courriel."));
}

TServerReply GenerateTicketPDF(TServiceCall &aCall)
{
    aCall.Text(QStringLiteral("aLang"));
    aCall.Text(QStringLiteral("aAppName"));
    aCall.Text(QStringLiteral("aFundRaisingName"));
    const int ticket = aCall.Integer(QStringLiteral("aTicketNo"));
    // The value changes nothing: the answer is the same for true and false.
    aCall.Boolean(QStringLiteral("bIsSend"));
    return TServerReply::Value(
        QStringLiteral("Aucun PDF produit pour le billet %1 : le serveur local ne produit pas de PDF.")
            .arg(ticket));
}

} // namespace

// The names given here are what Find() matches and what faults and log entries go by, so they must
// keep the clients' spelling. The C++ names are free: "Distrib_AddTicket" runs DistribAddTicket().
void TZiDovaroService::Register(TTestServer &aServer)
{
    // Sets the endpoint, interface and access in one place, so each operation here needs a token
    // and a known tenant, even GetServerName. The non-empty interface makes Dispatch() check the
    // HTTP verb.
    const auto add = [&](const QString &aName, TParameterStyle aStyle, THandler aHandler) {
        aServer.Operations().Add(
            {Endpoint, Interface, aName, TAccess::TokenAndTenant, aStyle, std::move(aHandler)});
    };
    add(QStringLiteral("GetServerName"), TParameterStyle::Json, GetServerName);
    add(QStringLiteral("ValidUser"), TParameterStyle::Json, ValidUser);
    add(QStringLiteral("GetCurrentClubSeason"), TParameterStyle::Json, GetCurrentClubSeason);
    add(QStringLiteral("GetCurrentFundRaising"), TParameterStyle::Json, GetCurrentFundRaising);
    add(QStringLiteral("GetMembers"), TParameterStyle::Json, GetMembers);
    add(QStringLiteral("GetRoleID"), TParameterStyle::Json, GetRoleID);
    // The one operation here called with GET, with its parameters in the URL. The Json and
    // StreamBody ones expect POST.
    add(QStringLiteral("GetFDDataset"), TParameterStyle::Query, GetFDDataset);
    // StreamBody leaves the body unparsed for ApplyChangeSet(). The flag fixed in each lambda
    // tells Base64 text (true) from raw bytes (false).
    add(QStringLiteral("ApplyFDDatasetDelta"), TParameterStyle::StreamBody,
        [](TServiceCall &aCall) { return ApplyChangeSet(aCall, true); });
    add(QStringLiteral("ApplyFDDatasetDeltaNE"), TParameterStyle::StreamBody,
        [](TServiceCall &aCall) { return ApplyChangeSet(aCall, false); });
    add(QStringLiteral("ExecuteQry"), TParameterStyle::Json, ExecuteQry);
    add(QStringLiteral("Distrib_AddTicket"), TParameterStyle::Json, DistribAddTicket);
    add(QStringLiteral("Distrib_DeleteTicket"), TParameterStyle::Json, DistribDeleteTicket);
    add(QStringLiteral("SetEntry"), TParameterStyle::Json, SetEntry);
    add(QStringLiteral("GetNBEntry"), TParameterStyle::Json, GetNBEntry);
    add(QStringLiteral("SendTicketAsAttachement"), TParameterStyle::Json, SendTicket);
    add(QStringLiteral("SendTicketAsHyperLink"), TParameterStyle::Json, SendTicket);
    add(QStringLiteral("GenerateTicketPDF"), TParameterStyle::Json, GenerateTicketPDF);
}
