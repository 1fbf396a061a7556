// The club data module's stub receptions, payment receptions and deposits; club seasons,
// event types and the calendar; attendance confirmations and sheets.

#include "core/clubdata/TClubClock.h"
#include "core/clubdata/uCohortdesk.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Dates reach the tables as date values, never as text read back with the user's locale;
// whole seconds, as the club's tables keep them (TClubClock).
QDateTime Today()
{
    // QDateTime built from a date and a time without a zone counts as local time, so this is
    // midnight at the start of the user's own day.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// The fields that both the addition and the change of a payment reception write.
void SetPayment(TMemTable &aPayments, const QString &aNote, const QString &aTicketPaid, int aCash, int aCheck,
                int aTPV, int aDirect, int aPaypal, int aAutres, int aTotal)
{
    // The table must already be in an appended or edited row, since only fields are written here
    // and nothing is posted or sent. aTotal is stored as the caller gives it and is not summed
    // from the six amounts, so a caller who changes one amount has to pass the matching total as
    // well.
    aPayments.FieldByName(u"Notes"_s)->SetAsString(aNote);
    aPayments.FieldByName(u"TicketsPaid"_s)->SetAsString(aTicketPaid);
    aPayments.FieldByName(u"AmountCash"_s)->SetAsInteger(aCash);
    aPayments.FieldByName(u"AmountCheck"_s)->SetAsInteger(aCheck);
    aPayments.FieldByName(u"AmountTPV"_s)->SetAsInteger(aTPV);
    aPayments.FieldByName(u"AmountDirect"_s)->SetAsInteger(aDirect);
    aPayments.FieldByName(u"AmountPaypal"_s)->SetAsInteger(aPaypal);
    aPayments.FieldByName(u"AmountAutres"_s)->SetAsInteger(aAutres);
    aPayments.FieldByName(u"AmountTotal"_s)->SetAsInteger(aTotal);
}

// Moves to the row whose aKeyField is the greatest and answers that key (0 without rows).
// The server answers in no particular order, so the last row need not be the newest.
int LocateGreatest(TMemTable &aTable, const QString &aKeyField)
{
    // recNo stays 0 until a row with a key has been seen. It tells "nothing found yet" apart from
    // a real greatest key, which greatest alone could not do.
    int greatest = 0;
    int recNo = 0;
    // With the keys 7, 12, null and 9 the scan keeps 7, replaces it with 12, skips the null and
    // ignores 9; the cursor ends on the second row and the answer is 12.
    for (aTable.First(); !aTable.Eof(); aTable.Next()) {
        const TField *key = aTable.FieldByName(aKeyField);
        // The first key that is not null is taken whatever its value, so a table holding only
        // negative keys still yields its greatest: -5 and -2 give -2, not 0. On equal keys the
        // earlier row wins, because the comparison is strict.
        if (!key->IsNull() && (recNo == 0 || key->AsInteger() > greatest)) {
            greatest = key->AsInteger();
            recNo = aTable.RecNo();
        }
    }
    // The loop leaves the cursor past the last row, so it has to be put back on the row found.
    // When no row has a key there is nothing to go back to and the cursor stays at the end.
    if (recNo > 0)
        aTable.SetRecNo(recNo);
    return greatest;
}

} // namespace

// --- Stub receptions, payment receptions and deposits ------------------------------------

void TCohortdesk::GetStubReception(const QString &aFundRaising, bool bIfSaveMemTable)
{
    // The operation is chosen by its name and the fund raising is its only argument. The addition,
    // change and deletion of stubs reload through this method with bIfSaveMemTable true, then work
    // on FDMemTableStubReception.
    Get(u"GetStubReception"_s, {aFundRaising}, bIfSaveMemTable);
}

// The TClubTable value alone selects the table concerned. The apply, cancel and init methods of
// the other tables follow the same pattern, so a new table needs its own value there.
void TCohortdesk::ApplyUpdateStubReception()
{
    ApplyUpdate(TClubTable::StubReception);
}

void TCohortdesk::CancelUpdateStubReception()
{
    CancelUpdate(TClubTable::StubReception);
}

void TCohortdesk::InitMemTablesStubReception()
{
    InitMemTables(TClubTable::StubReception);
}

void TCohortdesk::GetPaymentReception(const QString &aFundRaising, bool bIfSaveMemTable)
{
    Get(u"GetPaymentReception"_s, {aFundRaising}, bIfSaveMemTable);
}

void TCohortdesk::GetPaymentReceptionTempMemTable(const QString &aFundRaisingName, TMemTable &aMemTable)
{
    // The rows go to the caller's table, so this read does not go through
    // FDMemTablePaymentReception, where a change may be in progress.
    TempMemTable(u"GetPaymentReceptionTempMemTable"_s, {aFundRaisingName}, aMemTable);
}

void TCohortdesk::ApplyUpdatePaymentReception()
{
    ApplyUpdate(TClubTable::PaymentReception);
}

void TCohortdesk::CancelUpdatePaymentReception()
{
    CancelUpdate(TClubTable::PaymentReception);
}

void TCohortdesk::InitMemTablesPaymentReception()
{
    InitMemTables(TClubTable::PaymentReception);
}

void TCohortdesk::GetDeposit(const QString &aFundRaising, bool bIfSaveMemTable)
{
    Get(u"GetDeposit"_s, {aFundRaising}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateDeposit()
{
    ApplyUpdate(TClubTable::Deposit);
}

void TCohortdesk::CancelUpdateDeposit()
{
    CancelUpdate(TClubTable::Deposit);
}

void TCohortdesk::InitMemTablesDeposit()
{
    InitMemTables(TClubTable::Deposit);
}

int TCohortdesk::AddNewStubReception(int aMemberID, const QString &aFundRaisingName,
                                     const QString &aMemberName, const QString &aNoteStub,
                                     const QString &aSelectStub, int aStubQty, const QDateTime &aDate)
{
    // The date is checked before the reload and the new row, so a refused date leaves the stub
    // table as it was.
    TClubClock::RequireValid(aDate, u"AddNewStubReception"_s);
    // Both lambdas capture the parameters by reference, so they may be used only while this call
    // is running. The second one fills the new row but leaves StubID out; that key is read back
    // afterwards.
    AddAfterReload(
        TClubTable::StubReception, [&] { GetStubReception(aFundRaisingName, true); },
        [&](TMemTable &aStubs) {
            aStubs.FieldByName(u"DateStub"_s)->SetAsDateTime(TClubClock::ToTheSecond(aDate));
            aStubs.FieldByName(u"FundRaisingName"_s)->SetAsString(aFundRaisingName);
            aStubs.FieldByName(u"Notes"_s)->SetAsString(aNoteStub);
            aStubs.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
            aStubs.FieldByName(u"Vendeur"_s)->SetAsString(aMemberName);
            aStubs.FieldByName(u"Stub"_s)->SetAsString(aSelectStub);
            aStubs.FieldByName(u"StubQuantity"_s)->SetAsInteger(aStubQty);
        });
    // The new stub is taken to be the row with the greatest StubID, which relies on keys growing
    // with each addition. The cursor is left on that row as well.
    return LocateGreatest(*FDMemTableStubReception, u"StubID"_s);
}

int TCohortdesk::ModificationStubReception(int aMemberID, const QString &aFundRaisingName,
                                           const QString &aMemberName, const QString &aNoteStub,
                                           const QString &aSelectStub, int aStubQty)
{
    TMemTable &stubs = *FDMemTableStubReception;
    // The change applies to the row under the cursor, so the caller must have positioned it.
    // Reloading at this point could lose that position, which is why the reload comes last.
    stubs.Edit();
    // The stub's date is replaced by today's at midnight, whereas an addition keeps the time of
    // day it is given.
    stubs.FieldByName(u"DateStub"_s)->SetAsDateTime(Today());
    stubs.FieldByName(u"Notes"_s)->SetAsString(aNoteStub);
    stubs.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
    stubs.FieldByName(u"Vendeur"_s)->SetAsString(aMemberName);
    stubs.FieldByName(u"Stub"_s)->SetAsString(aSelectStub);
    stubs.FieldByName(u"StubQuantity"_s)->SetAsInteger(aStubQty);
    // The change is sent before the reload; in the other order the rows fetched would not contain
    // it. aFundRaisingName serves only that reload and is not written to the row.
    ApplyUpdateStubReception();
    GetStubReception(aFundRaisingName, true);
    return 0;
}

int TCohortdesk::DeleteStubReception(const QString &aFundRaisingName, const QString &aMemberName)
{
    // The search runs on freshly loaded rows of this fund raising. The stub is found by its
    // seller's name and not by its key, and one call removes one row.
    GetStubReception(aFundRaisingName, true);
    TMemTable &stubs = *FDMemTableStubReception;
    if (!stubs.Locate(u"Vendeur"_s, aMemberName))
        throw Exception(u"Talon non trouvée,"_s);
    // The key is read before Delete, because afterwards the cursor no longer stands on the deleted
    // row.
    const int stubID = stubs.FieldByName(u"StubID"_s)->AsInteger();
    stubs.Delete();
    ApplyUpdateStubReception();
    GetStubReception(aFundRaisingName, true);
    return stubID;
}

int TCohortdesk::AddNewPaymentReception(int aMemberID, const QString &aMemberName,
                                        const QString &aFundRaising, const QString &aNote,
                                        const QString &aTicketPaid, int aCash, int aCheck, int aTPV,
                                        int aDirect, int aPaypal, int aAutres, int aTotal,
                                        const QDateTime &aDate)
{
    TClubClock::RequireValid(aDate, u"AddNewPaymentReception"_s);
    AddAfterReload(
        TClubTable::PaymentReception, [&] { GetPaymentReception(aFundRaising, true); },
        [&](TMemTable &aPayments) {
            aPayments.FieldByName(u"MemberID"_s)->SetAsInteger(aMemberID);
            aPayments.FieldByName(u"Vendeur"_s)->SetAsString(aMemberName);
            aPayments.FieldByName(u"FundRaisingName"_s)->SetAsString(aFundRaising);
            // The column is spelled PaimentDate, and the lookup goes by that text; correcting the
            // spelling here alone would break it.
            aPayments.FieldByName(u"PaimentDate"_s)->SetAsDateTime(TClubClock::ToTheSecond(aDate));
            SetPayment(aPayments, aNote, aTicketPaid, aCash, aCheck, aTPV, aDirect, aPaypal, aAutres, aTotal);
        });
    // The 0 is constant and is not the key of the new payment, unlike the StubID that
    // AddNewStubReception answers.
    return 0;
}

int TCohortdesk::ModificationPaymentReception(int /*aMemberID*/, const QString & /*aMemberName*/,
                                              const QString &aFundRaising, const QString &aNote,
                                              const QString &aTicketPaid, int aCash, int aCheck, int aTPV,
                                              int aDirect, int aPaypal, int aAutres, int aTotal,
                                              const QDateTime &aDate)
{
    // The row keeps its date; a date that is not one is still the caller's mistake, refused
    // as every operation that takes a date refuses it.
    TClubClock::RequireValid(aDate, u"ModificationPaymentReception"_s);
    // The row under the cursor is changed, so the caller chooses it beforehand. Its member, seller
    // and fund raising stay as they are: the first two parameters are unused, and aFundRaising
    // only selects what is reloaded.
    TMemTable &payments = *FDMemTablePaymentReception;
    payments.Edit();
    SetPayment(payments, aNote, aTicketPaid, aCash, aCheck, aTPV, aDirect, aPaypal, aAutres, aTotal);
    ApplyUpdatePaymentReception();
    GetPaymentReception(aFundRaising, true);
    return 0;
}

int TCohortdesk::AddNewDeposit(const QString &aFundRaisingName, const QString &aNote, int aAmount, int aCheck,
                               int aTPV, int aDirect, int aPaypal, int aAutres, int aTotal,
                               const QDateTime &aDate)
{
    TClubClock::RequireValid(aDate, u"AddNewDeposit"_s);
    TMemTable &deposits = *FDMemTableDeposit;
    // The row is appended to the table as it stands, without the reload that comes first when a
    // stub or a payment is added. Fresh rows are fetched only once the deposit has been sent.
    deposits.Append();
    deposits.FieldByName(u"FundRaisingName"_s)->SetAsString(aFundRaisingName);
    deposits.FieldByName(u"Date"_s)->SetAsDateTime(TClubClock::ToTheSecond(aDate));
    // aAmount fills Argent alone. The overall figure comes separately in aTotal and is not worked
    // out from the parts.
    deposits.FieldByName(u"Argent"_s)->SetAsInteger(aAmount);
    deposits.FieldByName(u"Check"_s)->SetAsInteger(aCheck);
    deposits.FieldByName(u"TPV"_s)->SetAsInteger(aTPV);
    deposits.FieldByName(u"Direct"_s)->SetAsInteger(aDirect);
    deposits.FieldByName(u"Paypal"_s)->SetAsInteger(aPaypal);
    deposits.FieldByName(u"Autres"_s)->SetAsInteger(aAutres);
    deposits.FieldByName(u"Total"_s)->SetAsInteger(aTotal);
    deposits.FieldByName(u"Notes"_s)->SetAsString(aNote);
    ApplyUpdateDeposit();
    GetDeposit(aFundRaisingName, true);
    return 0;
}

// --- Club seasons, event types and the calendar ----------------------------------------------

void TCohortdesk::GetClubSeason(bool bIfSaveMemTable)
{
    Get(u"GetClubSeason"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateClubSeason()
{
    ApplyUpdate(TClubTable::ClubSeason);
}

void TCohortdesk::CancelUpdateClubSeason()
{
    CancelUpdate(TClubTable::ClubSeason);
}

void TCohortdesk::InitMemTablesClubSeason()
{
    InitMemTables(TClubTable::ClubSeason);
}

void TCohortdesk::GetEventType(bool bIfSaveMemTable)
{
    // Event types belong to the full build, so each method that handles them checks the build
    // before doing anything else, passing its own name.
    RequireFullBuild(u"GetEventType"_s);
    Get(u"GetEventType"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateEventType()
{
    RequireFullBuild(u"ApplyUpdateEventType"_s);
    ApplyUpdate(TClubTable::EventType);
}

void TCohortdesk::CancelUpdateEventType()
{
    RequireFullBuild(u"CancelUpdateEventType"_s);
    CancelUpdate(TClubTable::EventType);
}

void TCohortdesk::InitMemTableEventType()
{
    RequireFullBuild(u"InitMemTableEventType"_s);
    InitMemTables(TClubTable::EventType);
}

void TCohortdesk::GetCalendar(const QString &sClubSeason, bool bIfSaveMemTable)
{
    // The calendar stays available in both builds: one that is not full asks for the variant
    // without event types instead of being refused. Both operations take the same season argument.
    Get(IsFullBuild() ? u"GetCalendar"_s : u"GetCalendarWithoutEventTypes"_s, {sClubSeason}, bIfSaveMemTable);
}

void TCohortdesk::GetCalendarTempMemTable(const QString &sClubSeason, TMemTable &aMemTable)
{
    TempMemTable(u"GetCalendarTempMemTable"_s, {sClubSeason}, aMemTable);
}

void TCohortdesk::ApplyUpdateCalendar()
{
    ApplyUpdate(TClubTable::Calendar);
}

void TCohortdesk::CancelUpdateCalendar()
{
    CancelUpdate(TClubTable::Calendar);
}

void TCohortdesk::InitMemTablesCalendar()
{
    InitMemTables(TClubTable::Calendar);
}

// This only opens the new row. Nothing is sent until the caller has filled it and calls
// ApplyUpdateClubSeason, or drops it with CancelUpdateClubSeason.
int TCohortdesk::AddNewClubSeason(const QString & /*aClubSeasonName*/)
{
    // The caller names the new season in the row itself.
    AppendAfterReload(TClubTable::ClubSeason, [this] { GetClubSeason(true); });
    return 0;
}

QString TCohortdesk::DeleteClubSeason(const QString &aClubSeasonName)
{
    // After the reload come the column to search, the value sought, the answer on success and the
    // message when no row matches. Here the answer is the season's own name, where the other
    // deletions answer "Ok".
    return DeleteAfterReload(
        TClubTable::ClubSeason, [this] { GetClubSeason(true); }, u"ClubSeasonName"_s, aClubSeasonName,
        aClubSeasonName, u"Saison non trouvée,"_s);
}

int TCohortdesk::AddActivityCalendar(const QString &sClubSeason)
{
    AppendAfterReload(TClubTable::Calendar, [&] { GetCalendar(sClubSeason, true); });
    // This write works because the appended row is still open. The caller fills in the other
    // fields and then sends the row with ApplyUpdateCalendar.
    FDMemTableCalendar->FieldByName(u"ClubSeason"_s)->SetAsString(sClubSeason);
    return 0;
}

QString TCohortdesk::DeleteEventType(int aEventTypeID)
{
    RequireFullBuild(u"DeleteEventType"_s);
    return DeleteAfterReload(
        TClubTable::EventType, [this] { GetEventType(true); }, u"EventTypeID"_s, aEventTypeID, u"Ok"_s,
        u"Type d'événement non trouvée,"_s);
}

QString TCohortdesk::DeleteActivityCalendar(const QString &sClubSeason, int aCalendarActivityID)
{
    // The activity is sought among the rows loaded for sClubSeason, so the caller must pass the
    // season it belongs to along with its CalID.
    return DeleteAfterReload(
        TClubTable::Calendar, [&] { GetCalendar(sClubSeason, true); }, u"CalID"_s, aCalendarActivityID,
        u"Ok"_s, u"Activité non trouvée,"_s);
}

void TCohortdesk::SetEventTypeCalendar(int aCalID, int aEventTypeIndex)
{
    RequireFullBuild(u"SetEventTypeCalendar"_s);
    // The change goes straight to the server and bypasses FDMemTableCalendar, which keeps its
    // earlier rows until GetCalendar is called again.
    Client().SetEventTypeCalendar(aCalID, aEventTypeIndex);
}

// --- Attendance --------------------------------------------------------------------------------

void TCohortdesk::GetAttConf(bool bIfSaveMemTable)
{
    Get(u"GetAttConf"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateAttConf()
{
    ApplyUpdate(TClubTable::AttendanceConfirmation);
}

void TCohortdesk::CancelUpdateAttConf()
{
    CancelUpdate(TClubTable::AttendanceConfirmation);
}

void TCohortdesk::InitMemTablesAttConf()
{
    InitMemTables(TClubTable::AttendanceConfirmation);
}

void TCohortdesk::GetAttSheetList(bool bIfSaveMemTable)
{
    Get(u"GetAttSheetList"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateAttSheetList()
{
    ApplyUpdate(TClubTable::AttendanceSheetList);
}

void TCohortdesk::CancelUpdateAttSheetList()
{
    CancelUpdate(TClubTable::AttendanceSheetList);
}

void TCohortdesk::InitMemTablesAttSheetList()
{
    InitMemTables(TClubTable::AttendanceSheetList);
}

void TCohortdesk::GetAttConfPerActivity(int aCalendarActivityName, TMemTable &aMemTable)
{
    // Despite its name the parameter is an integer, and it is passed on as one. The result goes to
    // the caller's table, whereas GetAttConf loads without any filter.
    TempMemTable(u"GetAttConfPerActivity"_s, {aCalendarActivityName}, aMemTable);
}

void TCohortdesk::GetAttSheetListPerActivity(int aCalendarActivityName, TMemTable &aMemTable)
{
    TempMemTable(u"GetAttSheetListPerActivity"_s, {aCalendarActivityName}, aMemTable);
}

void TCohortdesk::GetAttSheetListPerMembers(int aCalendarActivityMembers, TMemTable &aMemTable)
{
    RequireFullBuild(u"GetAttSheetListPerMembers"_s);
    // The result depends on the current club year in the settings as well as on the argument, so
    // the same call can answer differently once that year changes.
    TempMemTable(u"GetAttSheetListPerMembers"_s, {aCalendarActivityMembers, uINIOperation::CurrentClubYear},
                 aMemTable);
}

int TCohortdesk::AddMemberAttConf(int CalID, int MemberID, const QString &CalName, const QString &MemberName,
                                  const QString & /*aReason*/)
{
    // The member answers later: the answer columns, the reason of an absence included, stay empty.
    AddAfterReload(
        TClubTable::AttendanceConfirmation, [this] { GetAttConf(true); },
        [&](TMemTable &aConfirmations) {
            // The names are stored beside the two ids exactly as passed. Nothing here looks them
            // up, so the caller must supply names that match the ids.
            aConfirmations.FieldByName(u"AttConfCalID"_s)->SetAsInteger(CalID);
            aConfirmations.FieldByName(u"AttConfMemberID"_s)->SetAsInteger(MemberID);
            aConfirmations.FieldByName(u"AttConfCalName"_s)->SetAsString(CalName);
            aConfirmations.FieldByName(u"AttConfMemberName"_s)->SetAsString(MemberName);
        });
    return 0;
}

int TCohortdesk::AddAttendanceSheetList(int aPLCalID, const QString &aPLCalName,
                                        const QStringList &SL_aPLMemberID)
{
    // Every entry is read before the sheet is cleared on the server: a list that cannot be
    // sent whole leaves the recorded presences as they were.
    QList<int> memberIDs;
    memberIDs.reserve(SL_aPLMemberID.size());
    for (const QString &entry : SL_aPLMemberID) {
        bool ok = false;
        // The whole entry must be a number that fits an int: "12" passes, while "12a", an empty
        // entry or a number too large sets ok to false.
        const int memberID = entry.toInt(&ok);
        // Giving both values to one arg call replaces the two markers in a single pass, so an
        // activity name that itself contains "%2" is shown unchanged. Chained calls would put the
        // entry inside the name.
        if (!ok)
            throw EConvertError(
                u"La feuille de présences de « %1 » n'a pas été enregistrée : « %2 » n'est pas "
                u"un numéro de membre."_s.arg(aPLCalName, entry));
        memberIDs.append(memberID);
    }
    // The server's sheet for this activity is cleared before the reload, so the table does not
    // come back with the old presences beside the new ones. With an empty list the clearing still
    // takes place, no row is added and the answer is 0.
    RunStatements(u"AddAttendanceSheetList"_s, {aPLCalID});
    GetAttSheetList(true);
    TMemTable &sheet = *FDMemTableAttendanceSheetList;
    // std::as_const keeps the loop from detaching the list, which a range loop over a non-const Qt
    // container may do.
    for (const int memberID : std::as_const(memberIDs)) {
        // Each entry gets its own row, repeated ones included: "7", "7", "9" gives three rows. No
        // row is posted explicitly, so the next Append, or the ApplyUpdate after the loop, has to
        // complete it.
        sheet.Append();
        sheet.FieldByName(u"PLCalID"_s)->SetAsInteger(aPLCalID);
        sheet.FieldByName(u"PLCalName"_s)->SetAsString(aPLCalName);
        sheet.FieldByName(u"PLMemberID"_s)->SetAsInteger(memberID);
    }
    ApplyUpdateAttSheetList();
    // The answer counts the entries turned into rows. The cast is needed because QList sizes are
    // wider than int on 64-bit platforms.
    return int(memberIDs.size());
}
