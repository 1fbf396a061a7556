#include "core/clubdata/TClubLoads.h"

#include "core/clubdata/TClubTables.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

TClubLoadDef Load(const QString &aOperation, TLoadPattern aPattern, TClubTable aTable, const QString &aSql,
                  const QString &aSqlWhenEmpty = QString(), const QString &aServerTable = QString())
{
    return TClubLoadDef{aOperation, aPattern, aTable, aSql, aSqlWhenEmpty, aServerTable, QString()};
}

QList<TClubLoadDef> MakeRegistry()
{
    using T = TClubTable;
    using P = TLoadPattern;
    const QString members = u"SELECT * FROM Members ORDER BY NomComplet"_s;
    const QString prizes = u"SELECT * FROM DrawLotsPrizes WHERE FundRaisingName = {q} ORDER BY PrizeNo"_s;
    const QString sellerTickets =
        u"SELECT * FROM Billets WHERE Vendeur = {q} AND FundRaisingName = {q} ORDER BY BilletNo"_s;
    const QString fundRaisingTickets =
        u"SELECT * FROM Billets WHERE FundRaisingName = {q} ORDER BY BilletNo"_s;
    const QString comities =
        u"SELECT Comities.*, Calendar.CalTitle, Calendar.CalDate FROM Comities LEFT JOIN Calendar ON "
        u"Comities.CalID = Calendar.CalID WHERE ClubSeasonName = {q} ORDER BY Comities.ComitiesType ASC, "
        u"Comities.ComitiesOrder ASC, Calendar.CalDate ASC, Comities.ComitiesName ASC"_s;
    const QString comitiesMembers =
        u"SELECT * FROM ComitiesMembers WHERE ComitiesID ={qn}ORDER BY Responsable DESC, NomComplet ASC;"_s;
    const QString sponsors = u"SELECT * FROM Sponsorship WHERE ClubSeason = {q} ORDER BY SponsorDate"_s;
    return {
        Load(u"GetClubInfos"_s, P::Get, T::ClubInfos, u"SELECT * FROM ClubInfos"_s),
        Load(u"GetMembers"_s, P::Get, T::Members,
             u"SELECT * FROM Members WHERE Actif = 1 ORDER BY NomComplet"_s),
        Load(u"GetMembersAll"_s, P::Get, T::MembersAll, members),
        Load(u"GetMembersAllTempMemTable"_s, P::TempMemTable, T::MembersAll, members),
        Load(u"GetFundRaising"_s, P::Get, T::FundRaising,
             u"SELECT * FROM FundRaisingList ORDER BY ActivityDate"_s),
        Load(u"GetDrawLotsPrizes"_s, P::Get, T::DrawLotsPrizes, prizes),
        Load(u"GetDrawLotsPrizesTempMemTable"_s, P::TempMemTable, T::DrawLotsPrizes, prizes),
        Load(u"GetBillets"_s, P::Get, T::Billets, fundRaisingTickets, u"SELECT * FROM Billets"_s),
        Load(u"GetBilletsSQLMemTable"_s, P::TempMemTable, T::Billets, u"{s}"_s, QString(), u"BILLETS"_s),
        Load(u"GetBilletsTempMemTable"_s, P::TempMemTable, T::Billets, fundRaisingTickets,
             u"SELECT * FROM Billets"_s, u"BILLETS"_s),
        // Tickets of every fund raising held between two dates, both included.
        Load(u"GetBilletsBySeason"_s, P::GetNoCache, T::Billets,
             u"SELECT B.* FROM Billets B INNER JOIN FundRaisingList F ON B.FundRaisingName = "
             u"F.FundRaisingName WHERE F.ActivityDate >= {q} AND F.ActivityDate <= {q}"_s),
        Load(u"GetMesBillets"_s, P::Get, T::MesBillets, sellerTickets),
        Load(u"GetMesBilletsTempMemTable"_s, P::TempMemTable, T::MesBillets, sellerTickets),
        Load(u"GetBilletsSQL"_s, P::GetNoCache, T::MesBillets, u"{s}"_s, QString(), u"BILLETS"_s),
        // Per seller of a fund raising: given, sold, cancelled, stubs back, paid, sold but unpaid.
        Load(u"GetStatsBillet"_s, P::Get, T::StatsBillets,
             u"SELECT Vendeur, COALESCE(COUNT(Vendeur),0) AS countDistribued, COALESCE(SUM(Vendu),0) AS "
             u"sumSell, COALESCE(SUM(Annule),0) AS sumAnnule, COALESCE(SUM(TalonRemis),0) AS sumStub, "
             u"COALESCE(SUM(BilletPaye),0) AS sumPaid, COALESCE(SUM(Vendu),0) - COALESCE(SUM(BilletPaye),0) "
             u"AS sumToReceive FROM Billets WHERE FundRaisingName = {q} GROUP BY Vendeur"_s),
        // One sold ticket as the server holds it, read back after a sale at the door.
        Load(u"GetSoldTicket"_s, P::TempMemTable, T::Billets,
             u"SELECT * FROM Billets WHERE FundRaisingName = {q} AND BilletNo = {n} AND Vendu = 1"_s),
        // A seller's block of tickets and the seller's moves in the distribution log, as the
        // server holds them: a block whose creation lost its answer, or that an interrupted
        // distribution made, is found there instead of being asked for again.
        Load(u"GetDistributedBlock"_s, P::TempMemTable, T::Billets,
             u"SELECT BilletNo, Vendeur FROM Billets WHERE FundRaisingName = {q} AND MemberID = {n} AND "
             u"BilletNo >= "
             u"{n} "
             u"AND BilletNo <= {n}"_s),
        Load(
            u"GetSellerMoves"_s, P::TempMemTable, T::DistributionList,
            u"SELECT * FROM DistributionList WHERE FundRaisingName = {q} AND MemberID = {n} ORDER BY DistID"_s),
        Load(u"GetTurnvista"_s, P::Get, T::Turnvista,
             u"SELECT * FROM Turnvista WHERE FundRaisingName = {q}"_s),
        // The key of one statistics sample the server holds, found by everything the sample says.
        Load(u"GetTurnvistaSample"_s, P::TempMemTable, T::Turnvista,
             u"SELECT TV_ID FROM Turnvista WHERE FundRaisingName = {q} AND TimeFrame = {q} AND "
             u"TotalAtTime = {n} AND IncrementAtTime = {n}"_s),
        Load(u"GetInvalidEntry"_s, P::Get, T::InvalidEntry,
             u"SELECT * FROM InvalidEntry WHERE FundRaisingName = {q}"_s),
        // Committees and their members; donations, volunteer actions and sponsorships. The
        // member queries have always been sent without blanks around the quoted ids.
        Load(u"GetComities"_s, P::Get, T::ComitiesCalendar, comities),
        Load(u"GetTempMemTableComities"_s, P::TempMemTable, T::ComitiesCalendar, comities),
        // Committees whose order is negative or empty do not count.
        Load(u"GetLastComitiesOrder"_s, P::TempMemTable, T::ComitiesCalendar,
             u"SELECT ComitiesOrder, ClubSeasonName FROM Comities WHERE ComitiesOrder > -1 AND "
             u"ClubSeasonName = {q} ORDER BY ComitiesOrder"_s),
        Load(u"GetComitiesMembers"_s, P::Get, T::ComitiesMembers, comitiesMembers),
        Load(u"GetTempMemTableComitiesMembers"_s, P::TempMemTable, T::ComitiesMembers, comitiesMembers),
        Load(u"GetComitiesMemberVerify"_s, P::Get, T::ComitiesMembers,
             u"SELECT * FROM ComitiesMembers WHERE ComitiesID ={qn}AND MemberID ={qn}"_s),
        Load(u"GetComitiesMemberColor"_s, P::Get, T::ComitiesMembers,
             u"SELECT * FROM ComitiesMembers WHERE  MemberID ={qn}"_s),
        Load(u"GetDonation"_s, P::Get, T::Donation, u"SELECT * FROM Donation WHERE ClubSeason = {q}"_s),
        Load(u"GetVolunteers"_s, P::Get, T::Volunteers,
             u"SELECT * FROM VolunteersActions WHERE ClubSeason = {q} ORDER BY VolunteersDate"_s),
        Load(u"GetSponsor"_s, P::Get, T::Sponsor, sponsors),
        Load(u"GetSponsorTempMemTable"_s, P::TempMemTable, T::Sponsor, sponsors),
        // Members and roles, prospects, ticket distribution. The loads of every prospect and
        // every event keep a file of their own, which no reload from cache reads.
        Load(u"GetRoles"_s, P::Get, T::Roles, u"SELECT * FROM Roles"_s),
        TClubLoadDef{u"GetAllProspect"_s, P::Get, T::Prospect,
                     u"SELECT * FROM Prospect ORDER BY ProsLastName"_s, QString(), QString(),
                     u"AllProspect.mtb"_s},
        TClubLoadDef{u"GetAllProspectEvent"_s, P::Get, T::ProspectEvent, u"SELECT * FROM ProspectEvent"_s,
                     QString(), QString(), u"AllProspectEvent.mtb"_s},
        Load(u"GetProspect"_s, P::Get, T::Prospect,
             u"SELECT * FROM Prospect WHERE MemberID = {n} ORDER BY ProsLastName"_s),
        Load(u"GetProspectTempMemTable"_s, P::TempMemTable, T::Prospect,
             u"SELECT * FROM Prospect WHERE MemberID = {n} ORDER BY ProsLastName"_s),
        Load(u"GetProspectEventByMemberID"_s, P::Get, T::ProspectEvent,
             u"SELECT * FROM ProspectEvent WHERE MemberID = {n} ORDER BY ProsEveDate"_s),
        Load(u"GetProspectEventByMemberIDAndProspectID"_s, P::Get, T::ProspectEvent,
             u"SELECT * FROM ProspectEvent WHERE MemberID = {n} AND ProspectID = {n} ORDER BY ProsEveDate"_s),
        Load(u"GetDistributionList"_s, P::Get, T::DistributionList, u"SELECT * FROM DistributionList"_s),
        Load(u"GetDistributionListYear"_s, P::Get, T::DistributionList,
             u"SELECT * FROM DistributionList WHERE FundRaisingName = {q}"_s),
        // Stub receptions, payment receptions and deposits of one fund raising; club seasons,
        // event types and a season's calendar; attendance confirmations and sheets.
        Load(u"GetStubReception"_s, P::Get, T::StubReception,
             u"SELECT * FROM StubReception WHERE FundRaisingName = {q}"_s),
        Load(u"GetPaymentReception"_s, P::Get, T::PaymentReception,
             u"SELECT * FROM PaymentReception WHERE FundRaisingName = {q}"_s),
        Load(u"GetPaymentReceptionTempMemTable"_s, P::TempMemTable, T::PaymentReception,
             u"SELECT * FROM PaymentReception WHERE FundRaisingName = {q}"_s),
        Load(u"GetDeposit"_s, P::Get, T::Deposit, u"SELECT * FROM Deposit WHERE FundRaisingName = {q}"_s),
        Load(u"GetClubSeason"_s, P::Get, T::ClubSeason, u"SELECT * FROM ClubSeasonList"_s),
        Load(u"GetEventType"_s, P::Get, T::EventType, u"SELECT * FROM EventType ORDER BY EventTypeID ASC"_s),
        Load(u"GetCalendar"_s, P::Get, T::Calendar,
             u"SELECT Calendar.*, EventType.EventTypeName, EventType.EventTypeColor, "
             u"EventType.EventTypeIcon, EventType.IsAccountable, EventType.IsBuyoutable, "
             u"EventType.EtWeight, EventType.Displayed FROM Calendar LEFT JOIN EventType ON "
             u"Calendar.EventTypeID = EventType.EventTypeID WHERE ClubSeason = {q} ORDER BY CalDate ASC"_s),
        // GetCalendar of the statistics and draw programs, whose calendar has no event types.
        Load(u"GetCalendarWithoutEventTypes"_s, P::Get, T::Calendar,
             u"SELECT * FROM Calendar WHERE ClubSeason = {q} ORDER BY CalDate ASC"_s),
        Load(u"GetCalendarTempMemTable"_s, P::TempMemTable, T::Calendar,
             u"SELECT * FROM Calendar WHERE ClubSeason = {q} ORDER BY CalDate ASC"_s),
        Load(u"GetAttConf"_s, P::Get, T::AttendanceConfirmation, u"SELECT * FROM AttendanceConfirmation"_s),
        Load(u"GetAttSheetList"_s, P::Get, T::AttendanceSheetList, u"SELECT * FROM AttendanceSheetList"_s),
        // The members' confirmations for one activity. The activity's condition stands in the
        // WHERE part, as the club's other stations send it: a member whose only confirmations
        // are for other activities is not listed.
        Load(u"GetAttConfPerActivity"_s, P::TempMemTable, T::AttendanceConfirmation,
             u"SELECT Members.NomComplet, AttendanceConfirmation.* FROM Members LEFT JOIN "
             u"AttendanceConfirmation ON Members.MemberID = AttendanceConfirmation.AttConfMemberID WHERE "
             u"Members.Actif = 1 AND (AttConfCalID IS NULL OR AttConfCalID = {n})"_s),
        Load(u"GetAttSheetListPerActivity"_s, P::TempMemTable, T::AttendanceSheetList,
             u"SELECT T1.MemberID, T1.NomComplet, T1.Employeur, T2.* FROM Members T1 LEFT JOIN (SELECT * "
             u"FROM AttendanceSheetList WHERE PLCalID = {n}) T2 ON T1.MemberID = T2.PLMemberID WHERE "
             u"T1.Actif ORDER BY T1.NomComplet"_s),
        // One member's attendance at the accountable or buyoutable activities of a season held
        // up to the server's today ({n} the member, {q} the season).
        Load(u"GetAttSheetListPerMembers"_s, P::TempMemTable, T::AttendanceSheetList,
             u"SELECT T1.CalID, T1.CalTitle, T1.CalDate, T1.CalType, T1.CalFrom, T3.IsAccountable, "
             u"T3.IsBuyoutable, T2.PLID, T2.PLCalID, T2.PLMemberID, T2.PLCalName, CAST(CASE WHEN T2.PLID "
             u"IS NULL THEN 0 ELSE 1 END AS BIT) AS IsPresent FROM Calendar T1 LEFT JOIN EventType T3 ON "
             u"T1.EventTypeID = T3.EventTypeID LEFT JOIN AttendanceSheetList T2 ON T1.CalID = T2.PLCalID "
             u"AND T2.PLMemberID = {n} WHERE T1.ClubSeason = {q} AND (T3.IsAccountable = 1 OR "
             u"T3.IsBuyoutable = 1) AND T1.CalDate <= date('now') ORDER BY T1.CalDate"_s),
    };
}

} // namespace

const QList<TClubLoadDef> &TClubLoads::All()
{
    static const QList<TClubLoadDef> all = MakeRegistry();
    return all;
}

const TClubLoadDef &TClubLoads::Def(const QString &aOperation)
{
    for (const TClubLoadDef &def : All()) {
        if (def.Operation == aOperation)
            return def;
    }
    throw std::logic_error(QString(u"Opération de chargement inconnue : "_s + aOperation).toStdString());
}

QString TClubLoads::ServerTable(const TClubLoadDef &aDef)
{
    return aDef.ServerTable.isEmpty() ? TClubTables::Def(aDef.Table).ServerTable : aDef.ServerTable;
}

QString TClubLoads::CacheName(const TClubLoadDef &aDef)
{
    if (aDef.Pattern != TLoadPattern::Get)
        return QString();
    return aDef.CacheName.isEmpty() ? TClubTables::Def(aDef.Table).CacheName : aDef.CacheName;
}
