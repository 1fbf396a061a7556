// The club data module's committees and their members; donations, volunteer actions and
// sponsorships of a season.

#include "core/clubdata/TClubClock.h"
#include "core/clubdata/uCohortdesk.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/Prompts.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Loads, changes and sends the season tables by passing a statement name with its arguments, or a
// table's identifier, to the class's shared helpers. Adding a committee, donation, volunteer
// action or sponsorship reloads the season, appends a row and fills in its first values, but sends
// nothing itself: the matching ApplyUpdate call has to follow once the row is complete. Adding or
// removing one committee member is different: it sends both the member row and the committee row,
// whose stored member count it adjusts. Those two calls need the committee table loaded beforehand
// with the committee in it.
void StampNewRow(TMemTable &aTable, const QString &aSeasonField, const QString &aClubSeasonName)
{
    // The season's field name is a parameter because the tables differ: committees keep it in
    // ClubSeasonName, while donations, volunteer actions and sponsorships keep it in ClubSeason.
    aTable.FieldByName(aSeasonField)->SetAsString(aClubSeasonName);
    aTable.FieldByName(u"TimeStamp"_s)->SetAsDateTime(TClubClock::NowToTheSecond());
}

// Puts the committee table on committee aComitiesID, the one whose member count changes,
// wherever a window left its cursor.
void LocateComity(TMemTable &aComities, int aComitiesID)
{
    // Active is tested first so that a table not yet loaded ends in the same exception as an
    // unknown committee, without a Locate on it.
    if (!aComities.Active() || !aComities.Locate(u"ComitiesID"_s, aComitiesID))
        throw Exception(u"Comité non trouvée !"_s);
}

} // namespace

// --- Committees -----------------------------------------------------------------------------

void TCohortdesk::GetComities(const QString &aClubSeason, bool bIfSaveMemTable)
{
    Get(u"GetComities"_s, {aClubSeason}, bIfSaveMemTable);
}

// Fills a table the caller supplies, for reading a season's committees apart from the module's own
// committee table, where a row may be in the middle of an edit.
void TCohortdesk::GetTempMemTableComities(const QString &aClubSeasonName, TMemTable &aMemTable)
{
    TempMemTable(u"GetTempMemTableComities"_s, {aClubSeasonName}, aMemTable);
}

void TCohortdesk::ApplyUpdateComities()
{
    ApplyUpdate(TClubTable::ComitiesCalendar);
}

void TCohortdesk::CancelUpdateComities()
{
    CancelUpdate(TClubTable::ComitiesCalendar);
}

void TCohortdesk::InitMemTablesComities()
{
    InitMemTables(TClubTable::ComitiesCalendar);
}

void TCohortdesk::GetComitiesMembers(int aComitiesID, bool bIfSaveMemTable)
{
    Get(u"GetComitiesMembers"_s, {aComitiesID}, bIfSaveMemTable);
}

// The result lands in the module's member table, in place of a committee's full list.
// AddNewComitiesMember reads it there and must then load the list again.
void TCohortdesk::GetComitiesMemberVerify(int aComitiesID, int aMemberID, bool bIfSaveMemTable)
{
    Get(u"GetComitiesMemberVerify"_s, {aComitiesID, aMemberID}, bIfSaveMemTable);
}

void TCohortdesk::GetComitiesMemberColor(int aMemberID, bool bIfSaveMemTable)
{
    Get(u"GetComitiesMemberColor"_s, {aMemberID}, bIfSaveMemTable);
}

void TCohortdesk::GetTempMemTableComitiesMembers(int aComitiesID, TMemTable &aMemTable)
{
    TempMemTable(u"GetTempMemTableComitiesMembers"_s, {aComitiesID}, aMemTable);
}

void TCohortdesk::ApplyUpdatecomitiesMembers()
{
    ApplyUpdate(TClubTable::ComitiesMembers);
}

void TCohortdesk::CancelUpdatecomitiesMembers()
{
    CancelUpdate(TClubTable::ComitiesMembers);
}

void TCohortdesk::InitMemTablescomitiesMembers()
{
    InitMemTables(TClubTable::ComitiesMembers);
}

// Returns the new committee's order number, not its ComitiesID, which is not set here.
int TCohortdesk::AddNewComities(const QString &aClubSeasonName)
{
    // The reload is passed as a lambda because every table's query takes its own arguments; the
    // helper can then run it without knowing them.
    AppendAfterReload(TClubTable::ComitiesCalendar, [&] { GetComities(aClubSeasonName, true); });
    // The highest order is read into a separate table, so the row just appended stays current for
    // the assignments below. With a last order of 4 the new committee gets 5; in a season without
    // committees it gets 0 + 1 = 1.
    const int order = GetLastComitiesOrder(aClubSeasonName) + 1;
    TMemTable &comities = *FDMemTableComitiesCalendar;
    StampNewRow(comities, u"ClubSeasonName"_s, aClubSeasonName);
    comities.FieldByName(u"ComitiesType"_s)->SetAsInteger(0);
    comities.FieldByName(u"ComitiesEmailType"_s)->SetAsString(u"MembersDirect"_s);
    // The count must start at a real 0, since adding and deleting members later raise or lower the
    // stored value by one instead of counting rows.
    comities.FieldByName(u"ComitiesNbMember"_s)->SetAsInteger(0);
    comities.FieldByName(u"ComitiesOrder"_s)->SetAsInteger(order);
    return order;
}

QString TCohortdesk::DeleteComities(const QString &aClubSeasonName, int aComitiesID)
{
    // The members before the committee: a failure between the two leaves the committee
    // there, found again by the next call, which completes the deletion; the other way round
    // it would leave members of a committee that no call finds any more.
    return DeleteAfterReload(
        TClubTable::ComitiesCalendar, [&] { GetComities(aClubSeasonName, true); }, u"ComitiesID"_s,
        aComitiesID, u"Ok"_s, u"Comité non trouvée !"_s, [&] { DeleteComitiesALLMember(aComitiesID); });
}

// Takes the order from the last row of the result, so the statement has to return its rows in
// ascending order. Returns 0 when there is no row, which makes the first committee number 1.
int TCohortdesk::GetLastComitiesOrder(const QString &aClubSeasonName)
{
    TMemTable orders;
    TempMemTable(u"GetLastComitiesOrder"_s, {aClubSeasonName}, orders);
    if (!orders.Active() || orders.IsEmpty())
        return 0;
    orders.Last();
    return orders.FieldByName(u"ComitiesOrder"_s)->AsInteger();
}

void TCohortdesk::SetComitiesType(int /*aComitiesID*/, int /*aTypeIndex*/)
{
    // The committee's type is edited in its row and sent with ApplyUpdateComities.
}

// Returns 1 when the member was added and 0 when already in the committee. In the second case
// nothing is sent, and the member table is left holding the result of the check, not the
// committee's list.
int TCohortdesk::AddNewComitiesMember(const QString &aNomComplet, const QString &aComitiesName, int aMemberID,
                                      int aComitiesID)
{
    TMemTable &comities = *FDMemTableComitiesCalendar;
    TMemTable &members = *FDMemTableComitiesMembers;
    // Comes before any change, so an unknown committee throws with nothing sent. The Edit further
    // down relies on the cursor set here.
    LocateComity(comities, aComitiesID);

    GetComitiesMemberVerify(aComitiesID, aMemberID, true);
    if (members.Active() && !members.IsEmpty()) {
        members.First();
        if (members.FieldByName(u"MemberID"_s)->AsInteger() == aMemberID) {
            Prompts().ShowMessage(u"Ce Membre fait déja parti du Comité"_s);
            return 0;
        }
    }

    // Replaces the result of the membership check with the committee's members before the new row
    // is appended.
    GetComitiesMembers(aComitiesID, true);
    members.Append();
    members.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
    members.FieldByName(u"NomComplet"_s)->SetAsString(aNomComplet);
    members.FieldByName(u"ComitiesID"_s)->SetAsInteger(aComitiesID);
    members.FieldByName(u"ComitiesName"_s)->SetAsString(aComitiesName);
    members.FieldByName(u"TimeStamp"_s)->SetAsDateTime(TClubClock::NowToTheSecond());
    ApplyUpdatecomitiesMembers();
    // Counted once the member row went through, so that a refused row leaves no count
    // pending in the committee row.
    comities.Edit();
    TField *count = comities.FieldByName(u"ComitiesNbMember"_s);
    // Works from the value in the located row: a stored 7 becomes 8.
    count->SetAsInteger(count->AsInteger() + 1);
    ApplyUpdateComities();
    GetComitiesMembers(aComitiesID, true);
    return 1;
}

// Sends the member's removal first, then the committee row with its count lowered by one. Throws
// before any change if the committee or the member is not found, and returns the committee's id on
// success.
int TCohortdesk::DeleteComitiesMember(int aMemberID, int aComitiesID)
{
    TMemTable &comities = *FDMemTableComitiesCalendar;
    TMemTable &members = *FDMemTableComitiesMembers;
    LocateComity(comities, aComitiesID);

    GetComitiesMembers(aComitiesID, true);
    if (!members.Active() || !members.Locate(u"MemberID"_s, aMemberID))
        throw Exception(u"Membre non trouvée,"_s);
    // Read before Delete, while the member's row is still the current one; afterwards the flag
    // could no longer be had from it.
    const bool responsible = members.FieldByName(u"Responsable"_s)->AsBoolean();
    members.Delete();
    ApplyUpdatecomitiesMembers();
    comities.Edit();
    TField *count = comities.FieldByName(u"ComitiesNbMember"_s);
    count->SetAsInteger(count->AsInteger() - 1);
    // The committee row holds its own record of the person responsible, which would otherwise go
    // on naming a member who has left.
    if (responsible)
        comities.FieldByName(u"ComitiesResponsable"_s)->SetAsString(QString());
    ApplyUpdateComities();
    return aComitiesID;
}

// Runs directly as a statement, without going through the loaded member table or adjusting
// ComitiesNbMember; in DeleteComities the committee row goes too, so no count is needed.
int TCohortdesk::DeleteComitiesALLMember(int aComitiesID)
{
    RunStatements(u"DeleteComitiesALLMember"_s, {aComitiesID});
    return 0;
}

// --- Donations, volunteer actions, sponsorships -----------------------------------------------

void TCohortdesk::GetDonation(const QString &aClubSeason, bool bIfSaveMemTable)
{
    Get(u"GetDonation"_s, {aClubSeason}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateDonation()
{
    ApplyUpdate(TClubTable::Donation);
}

void TCohortdesk::CancelUpdateDonation()
{
    CancelUpdate(TClubTable::Donation);
}

void TCohortdesk::InitMemTablesDonation()
{
    InitMemTables(TClubTable::Donation);
}

// The returned 0 is a constant, not the new donation's id. The row still has to be completed and
// sent with ApplyUpdateDonation, or dropped with CancelUpdateDonation.
int TCohortdesk::AddDonation(const QString &aClubSeasonName)
{
    AppendAfterReload(TClubTable::Donation, [&] { GetDonation(aClubSeasonName, true); });
    StampNewRow(*FDMemTableDonation, u"ClubSeason"_s, aClubSeasonName);
    return 0;
}

// The season is needed beside the id because the row is looked for among that season's reloaded
// donations.
QString TCohortdesk::DelDonation(const QString &aClubSeasonName, int aDonationID)
{
    return DeleteAfterReload(
        TClubTable::Donation, [&] { GetDonation(aClubSeasonName, true); }, u"DonationID"_s, aDonationID,
        u"Ok"_s, u"Donation non trouvée,"_s);
}

void TCohortdesk::GetVolunteers(const QString &aClubSeason, bool bIfSaveMemTable)
{
    Get(u"GetVolunteers"_s, {aClubSeason}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateVolunteers()
{
    ApplyUpdate(TClubTable::Volunteers);
}

void TCohortdesk::CancelUpdateVolunteers()
{
    CancelUpdate(TClubTable::Volunteers);
}

void TCohortdesk::InitMemTablesVolunteers()
{
    InitMemTables(TClubTable::Volunteers);
}

// As with donations, the row is stamped but left unsent, and the 0 returned says nothing about it.
int TCohortdesk::AddVolunteers(const QString &aClubSeasonName)
{
    AppendAfterReload(TClubTable::Volunteers, [&] { GetVolunteers(aClubSeasonName, true); });
    StampNewRow(*FDMemTableVolunteers, u"ClubSeason"_s, aClubSeasonName);
    return 0;
}

QString TCohortdesk::DelVolunteers(const QString &aClubSeasonName, int aVolunteersID)
{
    return DeleteAfterReload(
        TClubTable::Volunteers, [&] { GetVolunteers(aClubSeasonName, true); }, u"VolunteersID"_s,
        aVolunteersID, u"Ok"_s, u"Action bénévoles non trouvée,"_s);
}

void TCohortdesk::GetSponsor(const QString &aClubSeason, bool bIfSaveMemTable)
{
    Get(u"GetSponsor"_s, {aClubSeason}, bIfSaveMemTable);
}

// Gives the caller a season's sponsorships in a table of its own, leaving GetSponsor for the
// module's shared one.
void TCohortdesk::GetSponsorTempMemTable(const QString &aClubSeason, TMemTable &aMemTable)
{
    TempMemTable(u"GetSponsorTempMemTable"_s, {aClubSeason}, aMemTable);
}

void TCohortdesk::ApplyUpdateSponsor()
{
    ApplyUpdate(TClubTable::Sponsor);
}

void TCohortdesk::CancelUpdateSponsor()
{
    CancelUpdate(TClubTable::Sponsor);
}

void TCohortdesk::InitMemTablesSponsor()
{
    InitMemTables(TClubTable::Sponsor);
}

int TCohortdesk::AddSponsor(const QString &aClubSeasonName)
{
    AppendAfterReload(TClubTable::Sponsor, [&] { GetSponsor(aClubSeasonName, true); });
    // Relies on the appended row still being current in the sponsor table, so nothing may move its
    // cursor between the two calls.
    StampNewRow(*FDMemTableSponsor, u"ClubSeason"_s, aClubSeasonName);
    return 0;
}

QString TCohortdesk::DelSponsor(const QString &aClubSeasonName, int aSponsorID)
{
    return DeleteAfterReload(
        TClubTable::Sponsor, [&] { GetSponsor(aClubSeasonName, true); }, u"SponsorID"_s, aSponsorID, u"Ok"_s,
        u"Commandite non trouvée,"_s);
}
