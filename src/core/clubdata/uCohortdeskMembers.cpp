// The club data module's members and roles, prospects and ticket distribution.

#include "core/clubdata/TClubClock.h"
#include "core/clubdata/TClubSql.h"
#include "core/clubdata/TClubStatements.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/ui/Prompts.h"

#include <QDate>
#include <QLocale>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Every new member starts with this role.
constexpr int NewMemberRole = 5;

QSet<int> MemberIDs(TMemTable &aMembers)
{
    QSet<int> ids;
    for (aMembers.First(); !aMembers.Eof(); aMembers.Next()) {
        const TField *id = aMembers.FieldByName(u"MemberID"_s);
        if (!id->IsNull())
            ids.insert(id->AsInteger());
    }
    return ids;
}

int MemberIDOf(TMemTable &aMembers, const QString &aName)
{
    return aMembers.Locate(u"NomComplet"_s, aName) ? aMembers.FieldByName(u"MemberID"_s)->AsInteger() : -1;
}

// What every new member starts with: active, role 5, today's date of entry, the MD5 form
// of the password.
void FillNewMember(TMemTable &aMember, const QString &aParrain, const QString &aPwd)
{
    const QDate today = QDate::currentDate();
    aMember.FieldByName(u"Actif"_s)->SetAsInteger(1);
    aMember.FieldByName(u"IntroYear"_s)->SetAsString(today.toString(u"yyyy"_s));
    aMember.FieldByName(u"IntroFullDate"_s)->SetAsVariant(today);
    aMember.FieldByName(u"Parain"_s)->SetAsString(aParrain);
    aMember.FieldByName(u"RoleID"_s)->SetAsInteger(NewMemberRole);
    aMember.FieldByName(u"Password"_s)->SetAsString(TZIDovaro::GetMD5fromStr(aPwd));
}

// The user's short date form, its year always in four digits (a two-digit year would be
// read as one of the 1900s), or the ISO form; nothing else.
QDate ParseEventDate(const QString &aText)
{
    const QString text = aText.trimmed();
    QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (!date.isValid()) {
        QString format = QLocale().dateFormat(QLocale::ShortFormat);
        if (!format.contains(u"yyyy"_s))
            format.replace(u"yy"_s, u"yyyy"_s);
        date = QLocale().toDate(text, format);
    }
    if (!date.isValid())
        throw EConvertError(u"« %1 » n'est pas une date valide."_s.arg(aText));
    return date;
}

} // namespace

// --- Members and roles ----------------------------------------------------------------------

int TCohortdesk::AddMember(const std::function<void(TMemTable &)> &aFill,
                           const std::function<bool(TMemTable &)> &aIsOurs)
{
    TMemTable &members = *FDMemTableMembers;
    // The members loaded before the row is sent: the new member is one that was not there.
    QSet<int> before;
    bool firstLoad = true;
    AddAfterReload(
        TClubTable::Members,
        [&] {
            GetMembers(true);
            if (firstLoad)
                before = MemberIDs(members);
            firstLoad = false;
        },
        aFill);
    // Another station may have added a member meanwhile: the one that looks like ours
    // wins, and the newest among equals.
    int found = -1;
    bool foundOurs = false;
    for (members.First(); !members.Eof(); members.Next()) {
        const TField *idField = members.FieldByName(u"MemberID"_s);
        if (idField->IsNull() || before.contains(idField->AsInteger()))
            continue;
        const int id = idField->AsInteger();
        const bool ours = aIsOurs(members);
        if ((ours && !foundOurs) || (ours == foundOurs && id > found)) {
            found = id;
            foundOurs = ours;
        }
    }
    members.First();
    uINIOperation::NewMemberID = found;
    return found;
}

int TCohortdesk::AddNewMember(const QString &aParrain, const QString &aPwd)
{
    return AddMember(
        [&](TMemTable &aTable) { FillNewMember(aTable, aParrain, aPwd); },
        [](TMemTable &aTable) { return aTable.FieldByName(u"NomComplet"_s)->AsString().isEmpty(); });
}

int TCohortdesk::AddNewMember(const QString &aName, const QString &aPwd, const QString &aEMail,
                              const QString &aParrain)
{
    return AddMember(
        [&](TMemTable &aTable) {
            FillNewMember(aTable, aParrain, aPwd);
            aTable.FieldByName(u"NomComplet"_s)->SetAsString(aName);
            aTable.FieldByName(u"Couriel"_s)->SetAsString(aEMail);
        },
        [&](TMemTable &aTable) { return aTable.FieldByName(u"NomComplet"_s)->AsString() == aName; });
}

bool TCohortdesk::NoSoldTicketWhere(const QString &aCurrentFundRaising, const QString &aMember,
                                    const QString &aFilter)
{
    GetMesBillets(aMember, aCurrentFundRaising, false);
    // The filter stays on: the caller sees the tickets that hold the removal back. It is
    // the check's, not a view's: the table's next load shows every ticket again.
    FDMemTableMesBillets->SetFilter(aFilter);
    FDMemTableMesBillets->SetFiltered(true);
    FCheckFilters.insert(FDMemTableMesBillets, aFilter);
    return FDMemTableMesBillets->IsEmpty();
}

bool TCohortdesk::ValidBeforeDeleteMember_TicketNotPaid(const QString &aCurrentFundRaising,
                                                        const QString &aMember)
{
    return NoSoldTicketWhere(aCurrentFundRaising, aMember, u"Vendu = 1 AND BilletPaye <> true"_s);
}

bool TCohortdesk::ValidBeforeDeleteMember_StubNotBack(const QString &aCurrentFundRaising,
                                                      const QString &aMember)
{
    return NoSoldTicketWhere(aCurrentFundRaising, aMember, u"Vendu = 1 AND TalonRemis <> true"_s);
}

QString TCohortdesk::DeleteMember(const QString &aMember)
{
    GetMembers(true);
    if (!FDMemTableMembers->Locate(u"MemberID"_s, uINIOperation::EditedMemberID))
        return u"Membre non trouvée,"_s;
    FDMemTableMembers->Edit();
    FDMemTableMembers->FieldByName(u"Actif"_s)->SetAsInteger(0);
    ApplyUpdateMembers();
    GetMembers(true);
    return aMember;
}

void TCohortdesk::MemberChangePwd(const QString &aPassword)
{
    FDMemTableMembers->Edit();
    FDMemTableMembers->FieldByName(u"Password"_s)->SetAsString(TZIDovaro::GetMD5fromStr(aPassword));
    FDMemTableMembers->Post();
    ApplyUpdateMembers();
}

void TCohortdesk::MemberChangePwdByMemberID(int aMemberID, const QString &aPassword)
{
    if (FDMemTableMembers->Locate(u"MemberID"_s, aMemberID))
        MemberChangePwd(aPassword);
}

void TCohortdesk::GetRoles(bool bIfSaveMemTable)
{
    Get(u"GetRoles"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::InitMemTablesRoles()
{
    InitMemTables(TClubTable::Roles);
}

void TCohortdesk::SetRolesMembers(const QString &aMembers, int aRoleIndex)
{
    Client().SetRoleMembers(aMembers, aRoleIndex);
}

// --- Prospects ----------------------------------------------------------------------------

void TCohortdesk::GetAllProspect(bool bIfSaveMemTable)
{
    Get(u"GetAllProspect"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::GetAllProspectEvent(bool bIfSaveMemTable)
{
    Get(u"GetAllProspectEvent"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::GetProspect(int aMemberID, bool bIfSaveMemTable)
{
    Get(u"GetProspect"_s, {aMemberID}, bIfSaveMemTable);
}

void TCohortdesk::GetProspectEventByMemberID(int aMemberID, bool bIfSaveMemTable)
{
    Get(u"GetProspectEventByMemberID"_s, {aMemberID}, bIfSaveMemTable);
}

void TCohortdesk::GetProspectEventByMemberIDAndProspectID(int aMemberID, int aProspectID,
                                                          bool bIfSaveMemTable)
{
    Get(u"GetProspectEventByMemberIDAndProspectID"_s, {aMemberID, aProspectID}, bIfSaveMemTable);
}

void TCohortdesk::GetProspectTempMemTable(int aMemberID, TMemTable &aMemTable)
{
    TempMemTable(u"GetProspectTempMemTable"_s, {aMemberID}, aMemTable);
}

void TCohortdesk::ApplyUpdateProspect()
{
    ApplyUpdate(TClubTable::Prospect);
}

void TCohortdesk::ApplyUpdateProspectEvent()
{
    ApplyUpdate(TClubTable::ProspectEvent);
}

void TCohortdesk::CancelUpdateProspect()
{
    CancelUpdate(TClubTable::Prospect);
}

void TCohortdesk::CancelUpdateProspectEvent()
{
    CancelUpdate(TClubTable::ProspectEvent);
}

void TCohortdesk::InitMemTablesProspect()
{
    InitMemTables(TClubTable::Prospect);
}

void TCohortdesk::InitMemTablesProspectEvent()
{
    InitMemTables(TClubTable::ProspectEvent);
}

int TCohortdesk::AddNewProspect(int aMemberID)
{
    AppendAfterReload(TClubTable::Prospect, [&] { GetProspect(aMemberID, true); });
    TMemTable &prospects = *FDMemTableProspect;
    prospects.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
    prospects.FieldByName(u"ProsType"_s)->SetAsInteger(0);
    for (const QString &flag :
         {u"ProsContacted"_s, u"ProsUninterested"_s, u"ProsBuyed"_s, u"ProsSponsored"_s})
        prospects.FieldByName(flag)->SetAsBoolean(false);
    return 0;
}

QString TCohortdesk::DeleteProspect(int aMemberID, int aProspectID)
{
    return DeleteAfterReload(
        TClubTable::Prospect, [&] { GetProspect(aMemberID, true); }, u"ProspectID"_s, aProspectID,
        QString::number(aProspectID), u"Prospect non trouvée,"_s);
}

QString TCohortdesk::DeleteProspect(int aProspectID)
{
    return DeleteProspect(uINIOperation::uID, aProspectID);
}

void TCohortdesk::InitProspectAction(int aMemberID, const QString &aProtActions)
{
    // The action flags in the order of the characters of aProtActions.
    static const QStringList resets{u" ProsContacted=0"_s, u" ProsUninterested=0"_s, u" ProsBuyed=0"_s,
                                    u" ProsSponsored=0"_s};
    QString assignments;
    for (qsizetype i = 0; i < resets.size(); ++i) {
        const QChar protect = i < aProtActions.size() ? aProtActions.at(i) : QChar();
        if (protect < u'0' || protect > u'9')
            throw EConvertError(
                u"« %1 » ne dit pas par quatre chiffres (0 ou 1) quelles actions garder."_s.arg(
                    aProtActions));
        if (protect == u'0')
            assignments += (assignments.isEmpty() ? QString() : u","_s) + resets.at(i);
    }
    if (!assignments.isEmpty()) {
        const QVariantList args{assignments, aMemberID};
        Prompts().ShowMessage(
            TClubSql::Expand(TClubStatements::Of(u"InitProspectAction"_s).first().Sql, args));
        RunStatements(u"InitProspectAction"_s, args);
    }
    GetProspect(aMemberID, true);
}

int TCohortdesk::AddNewProspectEvent(int aMemberID, int aProspectID, const QString &aTempDate,
                                     const QString &aTempText)
{
    const QDate date = ParseEventDate(aTempDate);
    AddAfterReload(
        TClubTable::ProspectEvent, [&] { GetProspectEventByMemberID(aMemberID, true); },
        [&](TMemTable &aTable) {
            aTable.FieldByName(u"ProspectID"_s)->SetAsInteger(aProspectID);
            aTable.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
            aTable.FieldByName(u"ProsEveDate"_s)->SetAsVariant(date);
            aTable.FieldByName(u"ProsEveText"_s)->SetAsString(aTempText);
        });
    return 0;
}

QString TCohortdesk::DeleteProspectEvent(int aMemberID, int aProspectEventID)
{
    return DeleteAfterReload(
        TClubTable::ProspectEvent, [&] { GetProspectEventByMemberID(aMemberID, true); }, u"ProspectEventID"_s,
        aProspectEventID, QString::number(aProspectEventID), u"Prospect Event non trouvée,"_s);
}

// --- Ticket distribution --------------------------------------------------------------------

void TCohortdesk::GetDistributionList(bool bIfSaveMemTable)
{
    Get(u"GetDistributionList"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::GetDistributionListYear(const QString &aFundRaising, bool bIfSaveMemTable)
{
    Get(u"GetDistributionListYear"_s, {aFundRaising}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateDistributionList()
{
    ApplyUpdate(TClubTable::DistributionList);
}

void TCohortdesk::CancelUpdateDistributionList()
{
    CancelUpdate(TClubTable::DistributionList);
}

void TCohortdesk::InitMemTablesDistributionList()
{
    InitMemTables(TClubTable::DistributionList);
}

TCohortdesk::TTicketPrices TCohortdesk::LoadedTicketPrices(const QString &aFundRaisingName) const
{
    // Handed out at 0 and 0, a block's tickets would keep that price: the fund raisings are
    // loaded first (GetFundRaising), not guessed.
    if (!FDMemTableFundRaising->Active())
        throw Exception(u"Les prix des billets de « %1 » sont inconnus : les levées de fonds ne sont pas "
                        u"chargées. Aucun billet n'a été distribué."_s.arg(aFundRaisingName));
    return TicketPrices(aFundRaisingName);
}

void TCohortdesk::AppendDistribution(const QString &aFundRaisingName, const QString &aType, int aMemberID,
                                     const QString &aSeller, int aFrom, int aTo, const QString &aNotes)
{
    const QDateTime now = TClubClock::NowToTheSecond();
    TMemTable &log = *FDMemTableDistributionList;
    log.Append();
    log.FieldByName(u"DateDist"_s)->SetAsVariant(now.date());
    log.FieldByName(u"TimeStamp"_s)->SetAsDateTime(now);
    log.FieldByName(u"FundRaisingName"_s)->SetAsString(aFundRaisingName);
    log.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
    log.FieldByName(u"Vendeur"_s)->SetAsString(aSeller);
    log.FieldByName(u"From"_s)->SetAsInteger(aFrom);
    log.FieldByName(u"To"_s)->SetAsInteger(aTo);
    log.FieldByName(u"Type"_s)->SetAsString(aType);
    if (!aNotes.isNull())
        log.FieldByName(u"Notes"_s)->SetAsString(aNotes);
}

bool TCohortdesk::BlockOnServer(const QString &aFundRaisingName, const QString &aSeller, int aMemberID,
                                int aFrom, int aTo)
{
    TMemTable block;
    TempMemTable(u"GetDistributedBlock"_s, {aFundRaisingName, aMemberID, aFrom, aTo}, block);
    if (block.RecordCount() != aTo - aFrom + 1)
        return false;
    // Sellers who are not members share one id: their tickets are told apart by the name.
    if (aMemberID >= 0)
        return true;
    for (block.First(); !block.Eof(); block.Next()) {
        if (block.FieldByName(u"Vendeur"_s)->AsString() != aSeller)
            return false;
    }
    return true;
}

std::optional<TCohortdesk::TBlockMade> TCohortdesk::BlockFoundMade(const QString &aFundRaisingName,
                                                                   const QString &aType,
                                                                   const QString &aSeller, int aMemberID,
                                                                   int aFrom, int aTo, TBlockMade aUnlogged)
{
    if (!BlockOnServer(aFundRaisingName, aSeller, aMemberID, aFrom, aTo))
        return std::nullopt;
    // The seller's movements over the range, in the order they were made: on the server, then
    // still waiting here to be sent. A return of the whole range undoes what came before it:
    // its tickets were deleted, and a block given after it is a new one.
    TMemTable moves;
    TempMemTable(u"GetSellerMoves"_s, {aFundRaisingName, aMemberID}, moves);
    const std::unique_ptr<TMemTable> pending = FDMemTableDistributionList->Delta();
    bool logged = false;
    bool another = false;
    for (TMemTable *rows : {&moves, pending.get()}) {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (rows->UpdateStatus() == TUpdateStatus::Deleted ||
                rows->FieldByName(u"FundRaisingName"_s)->AsString() != aFundRaisingName ||
                rows->FieldByName(u"MemberID"_s)->AsInteger() != aMemberID ||
                (aMemberID < 0 && rows->FieldByName(u"Vendeur"_s)->AsString() != aSeller))
                continue;
            const int from = rows->FieldByName(u"From"_s)->AsInteger();
            const int to = rows->FieldByName(u"To"_s)->AsInteger();
            if (to < aFrom || from > aTo)
                continue;
            const QString type = rows->FieldByName(u"Type"_s)->AsString();
            if (type == u"Retour"_s && from <= aFrom && to >= aTo) {
                logged = false;
                another = false;
            } else if (type != aType || from != aFrom || to != aTo) {
                // Another movement handed these tickets out: the block is not this step's.
                another = true;
            } else {
                logged = true;
            }
        }
    }
    if (another)
        return std::nullopt;
    return logged ? TBlockMade::EarlierAndLogged : aUnlogged;
}

TCohortdesk::TBlockMade TCohortdesk::MakeBlock(const QString &aFundRaisingName, const QString &aType,
                                               const QString &aSeller, int aMemberID, int aFrom, int aQty,
                                               const TTicketPrices &aPrices)
{
    const int to = aFrom + aQty - 1;
    // A request whose connection broke with no answer goes once more when the server does not
    // hold the block: the server is done with the first one.
    for (int attempt = 1;; ++attempt) {
        try {
            Client().Distrib_AddTicket(aFundRaisingName, aSeller, aMemberID, aFrom, aQty, aPrices.WithTaxes,
                                       aPrices.WithoutTaxes);
            return TBlockMade::Now;
        } catch (const EAnswerLost &lost) {
            // The server may have made it before its answer was lost.
            if (const auto made =
                    BlockFoundMade(aFundRaisingName, aType, aSeller, aMemberID, aFrom, to, TBlockMade::Now))
                return *made;
            if (!lost.MayStillLand() && attempt == 1)
                continue;
            throw;
        } catch (const EServerError &) {
            // Refused because the tickets exist: the block counts as made only when they are this
            // seller's and no other movement of the log handed them out, so that an earlier run of
            // this step completes; any other block stays refused.
            if (const auto made = BlockFoundMade(aFundRaisingName, aType, aSeller, aMemberID, aFrom, to,
                                                 TBlockMade::Earlier))
                return *made;
            throw;
        }
    }
}

void TCohortdesk::KeepMoveRow(TBlockMade aMade)
{
    // A block an earlier run made and logged has its row on the server, or still waiting
    // here when that run's send failed: the row is not written a second time.
    if (aMade == TBlockMade::EarlierAndLogged)
        FDMemTableDistributionList->Cancel();
    else
        FDMemTableDistributionList->Post();
}

int TCohortdesk::DistributionGeneral(const QString &aFundRaisingName, int aStartingNumber, int aQtyPerMember)
{
    const TTicketPrices prices = LoadedTicketPrices(aFundRaisingName);
    TMemTable &members = *FDMemTableMembers;
    int next = aStartingNumber;
    for (members.First(); !members.Eof(); members.Next()) {
        const QString seller = members.FieldByName(u"NomComplet"_s)->AsString();
        const int memberID = members.FieldByName(u"MemberID"_s)->AsInteger();
        AppendDistribution(aFundRaisingName, u"Distribution"_s, memberID, seller, next,
                           next + aQtyPerMember - 1, QString());
        TBlockMade made = TBlockMade::Now;
        try {
            made =
                MakeBlock(aFundRaisingName, u"Distribution"_s, seller, memberID, next, aQtyPerMember, prices);
        } catch (const std::exception &error) {
            // The blocks before this one exist on the server: their rows go out, so that the
            // log tells what was created; this one was not.
            FDMemTableDistributionList->Cancel();
            try {
                ApplyUpdateDistributionList();
            } catch (const Exception &sendError) {
                throw Exception(QString::fromUtf8(error.what()) +
                                u" Les lignes de distribution des blocs déjà créés n'ont pas pu être "
                                u"envoyées : "_s +
                                sendError.Message());
            }
            throw;
        }
        KeepMoveRow(made);
        next += aQtyPerMember;
    }
    ApplyUpdateDistributionList();
    return 1;
}

int TCohortdesk::AddNewDistribution(const QString &aFundRaisingName, const QString &aVendorName,
                                    const QString &aNoteDistrib, int aStartingNumber, int aQtyPerMember)
{
    const TTicketPrices prices = LoadedTicketPrices(aFundRaisingName);
    const int memberID = MemberIDOf(*FDMemTableMembers, aVendorName);
    AppendDistribution(aFundRaisingName, u"Ajout"_s, memberID, aVendorName, aStartingNumber,
                       aStartingNumber + aQtyPerMember - 1, aNoteDistrib);
    TBlockMade made = TBlockMade::Now;
    try {
        made = MakeBlock(aFundRaisingName, u"Ajout"_s, aVendorName, memberID, aStartingNumber, aQtyPerMember,
                         prices);
    } catch (...) {
        // Left pending, the row would go out with the next movement for tickets never made.
        FDMemTableDistributionList->Cancel();
        throw;
    }
    KeepMoveRow(made);
    ApplyUpdateDistributionList();
    return 1;
}

int TCohortdesk::ReturnDistributionList(const QString &aFundRaisingName, const QString &aMemberName,
                                        int aNoTicketStart, int aNoTicketEnd, const QString &aNoteDistrib)
{
    const int memberID = MemberIDOf(*FDMemTableMembers, aMemberName);
    AppendDistribution(aFundRaisingName, u"Retour"_s, memberID, aMemberName, aNoTicketStart, aNoTicketEnd,
                       aNoteDistrib);
    try {
        try {
            Client().Distrib_DeleteTicket(aFundRaisingName, aNoTicketStart, aNoTicketEnd);
        } catch (const EAnswerLost &lost) {
            // Deleting the range again deletes nothing more; after a broken connection the
            // server is done with the first request, which cannot delete a later block.
            if (lost.MayStillLand())
                throw;
            Client().Distrib_DeleteTicket(aFundRaisingName, aNoTicketStart, aNoTicketEnd);
        }
    } catch (...) {
        FDMemTableDistributionList->Cancel();
        throw;
    }
    ApplyUpdateDistributionList();
    return 1;
}
