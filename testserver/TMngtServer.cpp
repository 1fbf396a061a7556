/*
 * Answers the management service: logins, a few named operations and read-only entity sets over
 * the shared database. Register creates one token store and hands it to the login and API
 * handlers; a login issues a token into it, and the API handlers run only after WithToken has
 * found the request's token there. They then query the shared database directly or through Rows,
 * which turns records into JSON and puts this server's address where the local marker is stored.
 * Refusals are thrown as service faults.
 */
#include "testserver/TMngtServer.h"

#include "core/mngtserver/TMngtEntitySchema.h"
#include "testserver/EServiceFault.h"
#include "testserver/TClubLogin.h"
#include "testserver/TColumnValues.h"
#include "testserver/TEntityFilter.h"
#include "testserver/TMngtDirectory.h"
#include "testserver/TServiceCall.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QSqlRecord>
#include <QUrl>
#include <memory>

namespace {

const QString AuthEndpoint = QStringLiteral("vrkmngt/auth");
const QString ApiEndpoint = QStringLiteral("vrkmngt/api");
const QString Service = QStringLiteral("qvMngtService");

using TTokens = std::shared_ptr<TTokenStore>;

// Equal digests, compared whole: the answer time tells nothing of the password.
bool SamePassword(const QString &aGiven, const QString &aExpected)
{
    const auto digest = [](const QString &aText) {
        return QCryptographicHash::hash(aText.toUtf8(), QCryptographicHash::Sha256);
    };
    // An empty configured password refuses every login; without the first test an empty given
    // password would match it.
    return !aExpected.isEmpty() && digest(aGiven) == digest(aExpected);
}

// This server's own host as the clients address it.
QString LocalHost(const TTestServer &aServer)
{
    // authority() keeps the port next to the host; host() alone would send clients to the default
    // port.
    return QUrl(aServer.BaseAddress()).authority();
}

// Goes by the class's columns, not the record's: the value is found by column name and written
// under the property name, and a record column unknown to the class is not answered.
QJsonObject RowToJson(const TEntityClass &aClass, const QSqlQuery &aQuery, const QString &aLocalHost)
{
    QJsonObject row;
    const QSqlRecord record = aQuery.record();
    for (const TEntityColumn &column : aClass.Columns()) {
        const int at = record.indexOf(column.Name);
        const QVariant value = at < 0 ? QVariant() : TColumnValues::FromStored(column.Type, aQuery.value(at));
        // Nulls and columns the record lacks are omitted, so clients have to read a missing
        // property as null.
        if (value.isNull())
            continue;
        if (column.Type == TEntityType::DateTime)
            row.insert(column.Property, TColumnValues::FormatDateTime(value.toDateTime()));
        else if (column.Type == TEntityType::Integer)
            row.insert(column.Property, value.toLongLong());
        else if (column.Property == QLatin1String("BaseURL"))
            row.insert(column.Property, TMngtDirectory::Host(value.toString(), aLocalHost));
        else
            row.insert(column.Property, value.toString());
    }
    return row;
}

// aWhere and aOrderBy are pasted into the statement, so pass only fixed text or what TEntityFilter
// returned. Request values belong in aBinds, in the order of the question marks. Without aOrderBy
// the rows come in key order.
QJsonArray Rows(TServiceCall &aCall, const TEntityClass &aClass, const QString &aWhere,
                const QVariantList &aBinds, const QString &aOrderBy = QString())
{
    QString sql = QStringLiteral("SELECT * FROM ") + TSql::Quote(aClass.Table());
    if (!aWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + aWhere;
    sql += QStringLiteral(" ORDER BY ") + (aOrderBy.isEmpty() ? TSql::Quote(aClass.Key()) : aOrderBy);
    QSqlQuery query = TSql::Exec(aCall.Server().Tenants().Shared(), sql, aBinds);
    const QString local = LocalHost(aCall.Server());
    QJsonArray rows;
    while (query.next())
        rows.append(RowToJson(aClass, query, local));
    return rows;
}

// A missing header, another scheme and an unknown token all end in the same 401. The prefix is
// compared with its case and space; further blanks around the token are trimmed.
void RequireToken(const TTokens &aTokens, TServiceCall &aCall)
{
    const QByteArray authorization = aCall.Request().Header("Authorization");
    const QByteArray bearer = QByteArrayLiteral("Bearer ");
    std::optional<TTokenHolder> holder;
    if (authorization.startsWith(bearer))
        holder = aTokens->Find(QString::fromLatin1(authorization.mid(bearer.size()).trimmed()));
    if (!holder)
        throw EServiceFault(401, QStringLiteral("Unauthorized"), QStringLiteral("Authentication required"));
    aCall.SetHolder(holder);
}

THandler WithToken(const TTokens &aTokens, THandler aHandler)
{
    // Both captures are copies: the shared pointer keeps the token store alive for as long as the
    // handler is registered, after Register has returned.
    return [aTokens, aHandler](TServiceCall &aCall) {
        RequireToken(aTokens, aCall);
        return aHandler(aCall);
    };
}

EServiceFault NotFound(const QString &aWhat)
{
    return EServiceFault(404, QStringLiteral("NotFound"), aWhat);
}

// A host that a lookup found, as the client addresses it ("https://" + host + "/").
TServerReply HostReply(TServiceCall &aCall, const QVariant &aStored, const QString &aWhat)
{
    // A lookup without a row and a row without a host are both treated as not found.
    if (aStored.isNull() || aStored.toString().isEmpty())
        throw NotFound(aWhat);
    return TServerReply::Value(TMngtDirectory::Host(aStored.toString(), LocalHost(aCall.Server())));
}

void RegisterLogin(TTestServer &aServer, const TTokens &aTokens)
{
    const THandler login = [aTokens](TServiceCall &aCall) {
        const QString user = aCall.Text(QStringLiteral("User"));
        const QString password = aCall.Text(QStringLiteral("Password"));
        if (user != TClubLogin::ConnectionUser ||
            !SamePassword(password, aCall.Server().Config().ConnectionPassword))
            throw EServiceFault(401, QStringLiteral("InvalidCredentials"),
                                QStringLiteral("Invalid user name or password"));
        return TServerReply::Value(aTokens->Issue({user, QString(), true}));
    };
    // The three names share one handler and one store, so a token from any of them is accepted by
    // the service and the entity sets alike.
    for (const QString &name :
         {QStringLiteral("Login"), QStringLiteral("LoginConsole"), QStringLiteral("AuthMngt")})
        aServer.Operations().Add({AuthEndpoint, QStringLiteral("LoginService"), name, TAccess::Open,
                                  TParameterStyle::Json, login});
}

void AddService(TTestServer &aServer, const TTokens &aTokens, const QString &aName, THandler aHandler)
{
    // Access is declared open because the check sits in the wrapped handler; an operation added
    // here without WithToken would run with no token.
    aServer.Operations().Add({ApiEndpoint, Service, aName, TAccess::Open, TParameterStyle::Json,
                              WithToken(aTokens, std::move(aHandler))});
}

void RegisterService(TTestServer &aServer, const TTokens &aTokens)
{
    AddService(aServer, aTokens, QStringLiteral("GetClubKindTag"), [](TServiceCall &aCall) {
        // Several kinds may share an application; the order makes the one with the lowest id win.
        // In the demo directory "Quillora" gives "Brenmoor".
        const QVariant tag = TSql::Scalar(
            aCall.Server().Tenants().Shared(),
            QStringLiteral("SELECT ClubKindTag FROM ClubKind WHERE avi_AppName = ? ORDER BY ClubKindId"),
            {aCall.Text(QStringLiteral("aAppName"))});
        if (!tag.isValid())
            throw NotFound(QStringLiteral("No club kind for this application"));
        return TServerReply::Value(tag.toString());
    });
    AddService(aServer, aTokens, QStringLiteral("GetClubList"), [](TServiceCall &aCall) {
        const TEntityClass &clubs = TMngtEntitySchema::ClubList();
        // For "Brenmoor" in the demo directory this yields clubs 1, 2 and 4, and club 3 as well
        // when inactive ones are asked for. The parameter name below is read exactly as spelled.
        QString where = QStringLiteral("\"ck_ClubKindTag\" = ?");
        if (!aCall.Boolean(QStringLiteral("bIncludeInnative")))
            where += QStringLiteral(" AND \"Active\" = '1'");
        return TServerReply::Object(
            {{QStringLiteral("value"),
              Rows(aCall, clubs, where, {aCall.Text(QStringLiteral("aClubKindTag"))})}});
    });
    AddService(aServer, aTokens, QStringLiteral("GetBaseURLofClubKind"), [](TServiceCall &aCall) {
        // In the demo directory "Aurora" gives its stored host and "Quillora" this server's own
        // address, since its kind row holds the local marker.
        const QVariant host = TSql::Scalar(
            aCall.Server().Tenants().Shared(),
            QStringLiteral("SELECT BaseURL FROM ClubKind WHERE avi_AppName = ? ORDER BY ClubKindId"),
            {aCall.Text(QStringLiteral("aAppName"))});
        return HostReply(aCall, host, QStringLiteral("No club server for this application"));
    });
    AddService(aServer, aTokens, QStringLiteral("GetBaseURLbyKindBranch"), [](TServiceCall &aCall) {
        const QVariant host =
            TSql::Scalar(aCall.Server().Tenants().Shared(),
                         QStringLiteral("SELECT Host FROM KindBranchHost WHERE KindBranch = ?"),
                         {aCall.Text(QStringLiteral("aKindBranch"))});
        return HostReply(aCall, host, QStringLiteral("No club server for this branch"));
    });
    AddService(aServer, aTokens, QStringLiteral("CreateLogConnection"), [](TServiceCall &aCall) {
        // The time is taken from the server, not from the request. The values follow the column
        // list by position, and "aClubKingTag" is the spelling looked up in the request.
        TSql::Exec(aCall.Server().Tenants().Shared(),
                   QStringLiteral(
                       "INSERT INTO LogConnectionCreation (DateCreated, ck_ClubKindTag, cl_ClubShortName, "
                       "UserUsed, \"Type\") VALUES (?, ?, ?, ?, ?)"),
                   {TColumnValues::Now(), aCall.Text(QStringLiteral("aClubKingTag")),
                    aCall.Text(QStringLiteral("aClubShortName")), aCall.Text(QStringLiteral("aUserName")),
                    aCall.Text(QStringLiteral("aType"))});
        return TServerReply::NoContent();
    });
    AddService(aServer, aTokens, QStringLiteral("LogAutoUpDlVersion"), [](TServiceCall &aCall) {
        TSql::Exec(
            aCall.Server().Tenants().Shared(),
            QStringLiteral("INSERT INTO LogAutoUpDlVersion (AutoDL_Date, AutoDL_ClubDBName, AutoDL_UserId, "
                           "AutoDL_FullTag) VALUES (?, ?, ?, ?)"),
            {TColumnValues::Now(), aCall.Text(QStringLiteral("aDbName")),
             aCall.Integer(QStringLiteral("aMemberID")), aCall.Text(QStringLiteral("aDLstring"))});
        return TServerReply::NoContent();
    });
}

// GET Set?$filter=…&$orderby=… and GET Set(key); the directory is read-only here.
TServerReply ServeSet(TServiceCall &aCall, const TEntityClass &aClass)
{
    if (aCall.Request().Method != QLatin1String("GET"))
        throw EServiceFault(405, QStringLiteral("MethodNotAllowed"),
                            QStringLiteral("%1 is read-only here").arg(aClass.EntitySet()));
    QVariantList binds;
    // A key takes precedence: $filter and $orderby are not read then, and the row comes back as a
    // bare object, not in a "value" list.
    if (!aCall.EntityKey().isEmpty()) {
        bool isNumber = false;
        const int key = aCall.EntityKey().trimmed().toInt(&isNumber);
        // Covers text that is not a number and numbers beyond int, such as 3000000000.
        if (!isNumber)
            throw EServiceFault(400, QStringLiteral("InvalidKey"), QStringLiteral("Invalid key"));
        const QJsonArray found =
            Rows(aCall, aClass, TSql::Quote(aClass.Key()) + QStringLiteral(" = ?"), {key});
        if (found.isEmpty())
            throw NotFound(QStringLiteral("%1(%2) not found").arg(aClass.EntitySet()).arg(key));
        return TServerReply::Object(found.first().toObject());
    }
    const QString filter = aCall.Request().QueryValue(QStringLiteral("$filter"));
    // The parser refuses an empty text, so a request without $filter must bypass it. Where also
    // fills binds, which is why it has to run before Rows.
    const QString where = filter.isEmpty() ? QString() : TEntityFilter::Where(aClass, filter, binds);
    const QString order =
        TEntityFilter::OrderBy(aClass, aCall.Request().QueryValue(QStringLiteral("$orderby")));
    return TServerReply::Object({{QStringLiteral("value"), Rows(aCall, aClass, where, binds, order)}});
}

} // namespace

void TMngtServer::Register(TTestServer &aServer)
{
    aServer.Tenants().AddSharedInitializer([](QSqlDatabase &aDb) { TMngtDirectory::Initialize(aDb); });
    const TTokens tokens = std::make_shared<TTokenStore>();
    RegisterLogin(aServer, tokens);
    RegisterService(aServer, tokens);
    // Only these two classes are published as sets here. The handler keeps the pointer, so the
    // schema's objects must live as long as the server's operations.
    for (const TEntityClass *cls : {&TMngtEntitySchema::ClubKind(), &TMngtEntitySchema::ClubList()})
        aServer.Operations().AddEntitySet(
            ApiEndpoint, cls->EntitySet(), TAccess::Open,
            WithToken(tokens, [cls](TServiceCall &aCall) { return ServeSet(aCall, *cls); }));
}
