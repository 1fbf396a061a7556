#pragma once

#include "core/clubdata/TClubTable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class EAnswerLost;
class EServerError;
class Exception;
class QDate;
class QDateTime;
class TMemTable;
class TWaitingSales;
class TZIDovaro;

// The club data module: the club's tables on this station, one memory table per club
// table, loaded from the club server by a query, changed in memory, sent back as a change
// set and optionally cached in the data folder so that it can be reloaded without the
// server. It never speaks to a server itself: every transfer goes through the club-server
// client ZIDovaro. The facts of every table (fields, server table, apply name, cache file)
// and the text of every query and statement live in the registries TClubTables,
// TClubLoads and TClubStatements; the named operations below are thin uses of the five
// table patterns on them. One instance per program, in Cohortdesk; user-interface thread
// only. No operation catches an error: it reaches the caller.
class TCohortdesk : public QObject
{
public:
    explicit TCohortdesk(QObject *AOwner = nullptr);
    ~TCohortdesk() override;
    TCohortdesk(const TCohortdesk &) = delete;
    TCohortdesk &operator=(const TCohortdesk &) = delete;

    TMemTable &Table(TClubTable aTable) const;

    // The memory tables, named as the windows and the other operations know them.
    TMemTable *FDMemTableMembers = nullptr;
    TMemTable *FDMemTableCalendar = nullptr;
    TMemTable *FDMemTableClubInfos = nullptr;
    TMemTable *FDMemTableMesBillets = nullptr;
    TMemTable *FDMemTableRoles = nullptr;
    TMemTable *FDMemTableDrawLotsPrizes = nullptr;
    TMemTable *FDMemTableFundRaising = nullptr;
    TMemTable *FDMemTableDistributionList = nullptr;
    TMemTable *FDMemTableStubReception = nullptr;
    TMemTable *FDMemTablePaymentReception = nullptr;
    TMemTable *FDMemTableDeposit = nullptr;
    TMemTable *FDMemTableBillets = nullptr;
    TMemTable *FDMemTableClubList = nullptr;
    TMemTable *FDMemTableStatsBillets = nullptr;
    TMemTable *FDMemTableClubSeason = nullptr;
    TMemTable *FDMemTableAttendanceConfirmation = nullptr;
    TMemTable *FDMemTableComitiesMembers = nullptr;
    TMemTable *FDMemTableTurnvista = nullptr;
    TMemTable *FDMemTableComitiesCalendar = nullptr;
    TMemTable *FDMemTableMesBilletsTemp = nullptr;
    TMemTable *FDMemTableInvalidEntry = nullptr;
    TMemTable *FDMemTableAttendanceSheetList = nullptr;
    TMemTable *FDMemTableProspect = nullptr;
    TMemTable *FDMemTableProspectEvent = nullptr;
    TMemTable *FDMemTableSponsor = nullptr;
    TMemTable *FDMemTableVolunteers = nullptr;
    TMemTable *FDMemTableClubKind = nullptr;
    TMemTable *FDMemTableDonation = nullptr;
    TMemTable *FDMemTableFundRaising_clone = nullptr;
    TMemTable *FDMemTableMembersAll = nullptr;
    TMemTable *FDMemTableEventType = nullptr;
    TMemTable *FDMemTableCalEventType_noMoreUsed = nullptr;
    TMemTable *FDMemTableCalendarTemp = nullptr;

    // Core operations: the club server's answers, unchanged; the settings are not touched.
    QString GetServerName();
    QString GetCurrentClubSeason();
    QString GetCurrentFundRaising();
    // Make another season or fund raising the club's current one on the server, then in the
    // settings values (the settings file is not rewritten).
    void ChangeCurrentClubSeason(const QString &aName);
    void ChangeCurrentFundRaising(const QString &aName);
    // Whether a newer release of this program is published for its club kind: 1 yes, 0 no,
    // -1 an error (shown). The released version and its flags go into the settings values.
    int CheckIfUpdate(int aCurrentMaj, int aCurrentMin, int aCurrentBuild);

    // Club information.
    void GetClubInfos(bool bIfSaveMemTable);
    void ApplyUpdateClubInfos();
    void CancelUpdateClubInfos();
    void InitMemTablesClubInfos();

    // Members: the active ones, and all of them.
    void GetMembers(bool bIfSaveMemTable);
    void GetMembersAll(bool bIfSaveMemTable);
    void GetMembersAllTempMemTable(TMemTable &aMemTable);
    // When an editor renamed a member (MemberNameChanged), first carries the new name into
    // the tickets, distributions, stub and payment receptions (and into the settings file
    // when the member is this program's user); then sends the member table's changes.
    void ApplyUpdateMembers();
    void CancelUpdateMembers();
    void InitMemTablesMembers();
    void InitMemTablesMembersAll();

    // Fund raisings.
    void GetFundRaising(bool bIfSaveMemTable);
    void ApplyUpdateFundRaising();
    void CancelUpdateFundRaising();
    void InitMemTablesFundRaising();

    // Prizes of one fund raising; their winner fields read the loaded tickets.
    void GetDrawLotsPrizes(const QString &aFundRaising, bool bIfSaveMemTable);
    void ApplyUpdateDrawLotsPrizes();
    void CancelUpdateDrawLotsPrizes();
    void InitMemTablesDrawLotsPrizes();

    // Tickets: one fund raising's by number, or every ticket when the name is empty.
    void GetBillets(const QString &aFundRaisingName, bool bIfSaveMemTable);
    // Loads aMemTable with the answer to aSQL, a statement its caller built with TClubSql.
    void GetBilletsSQLMemTable(const QString &aSQL, TMemTable &aMemTable);
    // Sends the tickets' changes. A sale that an earlier failed send carried is first looked
    // for on the server, which may have stored it before the answer was lost: when the
    // server holds that ticket sold, the sale is not sent again. Every sale sent or found
    // stored is then read back, so that its row on this station has the server's key.
    void ApplyUpdateBillets();
    void InitMemTableBillets();
    // Every ticket of the fund raisings held from one date to another, both included; no file.
    // The operations of this module that take a date refuse an invalid one (EConvertError)
    // before they send anything.
    void GetBilletsBySeason(const QDate &dtBeginDate, const QDate &dtEndDate, bool bIfSaveMemTable);
    void GetBilletsTempMemTable(const QString &aFundRaisingName, TMemTable &aMemTable);

    // One seller's tickets of one fund raising, and the per-seller counts of a fund raising.
    void GetMesBillets(const QString &aVendeur, const QString &aFundRaisingName, bool bIfSaveMemTable);
    void GetMesBilletsTempMemTable(const QString &aVendeur, const QString &aFundRaisingName,
                                   TMemTable &aMemTable);
    // Loads FDMemTableMesBillets with the answer to a caller's whole statement; no file.
    void GetBilletsSQL(const QString &aSQL);
    void ApplyUpdateMesBillets();
    void CancelUpdateMesBillets();
    void InitMemTablesMesBillets();
    void GetStatsBillet(const QString &aFundRaisingName, bool bIfSaveMemTable);
    void InitMemTableStatsBillets();

    // Fund raisings and prizes: the Add operations leave a new row in insert state for the
    // caller to fill and send; the Delete operations reload, delete and send the row, and
    // answer the not-found text when it is not there.
    int AddNewFundRaising(const QString &aFundRaisingName);
    QString DeleteFundRaising(const QString &aFundRaisingName);
    void GetDrawLotsPrizesTempMemTable(const QString &aFundRaising, TMemTable &aMemTable);
    int AddNewDrawLotsPrizes(const QString &aFundRaisingName);
    QString DeleteDrawLotsPrizes(const QString &aFundRaisingName, int aDrawLotsPrizeID);
    // A new fund raising or season name, or new ticket prices, carried into every table that
    // refers to it. Each statement touches only rows still carrying the previous value, so a
    // cascade that stopped on an error completes when it is run again.
    void FRNameChangeApplyToOtherTable(const QString &aPreviousName, const QString &aNewName);
    void CYNameChangeApplyToOtherTable(const QString &aPreviousName, const QString &aNewName);
    void FRPriceChangeApplyToOtherTable(const QString &aFRName, double aNewPrize, double aNewPrizeWoTaxes);

    // Door, draw and statistics operations of the current fund raising.
    // Raises EAnswerLost when the server may have recorded the entry without its answer
    // arriving: the caller reads the ticket to know.
    int SetEntry(int aBilletNo, int aDoorID, bool aEconoBandwidth);
    // The club server's clock now, from its latest answer (see TZIDovaro::ServerNow);
    // invalid when no answer gave it.
    QDateTime ServerNow() const;
    int GetNbEntry(int aDoorID);
    int GetNbEntryByFRName(const QString &aFRName, int aDoorID);
    // Clears the ticket's entry and sends it; returns the number of loaded tickets entered
    // (0 with aEconoBandwidth). A number that is not loaded changes and sends nothing. A
    // ticket sold here whose key is not known yet gets it from the server first.
    int EraseEntry(int aBilletNo, bool aEconoBandwidth);
    // Records a ticket sold at the door to that buyer by that seller, entered now at this
    // station's door, and sends it; returns the number of loaded tickets entered. When the
    // fund raisings cannot be loaded, the ticket is sold at the prices 0 and 0.
    // A sale whose send failed in a way that may heal (no connection, a 5xx, a lost answer)
    // waits in the log and in the data folder, and is told so; the same sale made again
    // finishes it (see LocatePendingSale). A sale that the server holds as another door's, or
    // refuses for good, is told not made and leaves the log. What became of the other sales
    // the send carried is told too.
    int AddTicketEntry(int aNo, const QString &aNom, const QString &aCompagnie, const QString &aTelephone,
                       const QString &aEmail, const QString &aVendeur);
    // Whether a sale of that ticket of the current fund raising waits in the tickets' log, its
    // send having failed: the same sale made again finishes it.
    bool IsPendingSale(int aNo);
    // The ticket numbers of the sales waiting in the tickets' log, of every fund raising (a sale
    // an earlier run left may belong to a fund raising that is no longer the current one).
    QList<int> PendingSales();
    // The same sales as the volunteer reads them: "#25", or "#25 de « Gala 2025 »" for another
    // fund raising than the current one.
    QStringList PendingSaleNames();
    // Ticket names as a list: "#25", "#25 et #26", "#25, #26 et #27", "#25, #26, #27 et 4 autres".
    static QString Names(const QStringList &aNames);
    // What the last send of the tickets made of the sales it settled other than aExceptBilletNo's
    // (stored, sold elsewhere, refused), as clauses joined by " ; ", without a capital or a stop;
    // with bAlso, a stored one is said stored "aussi". Empty when there is nothing to tell.
    QString SalesNews(int aExceptBilletNo = 0, bool bAlso = false) const;
    // The same for every sale settled, as a sentence.
    QString SalesNewsTold() const;
    // Whether every sale the last send settled was stored.
    bool SalesNewsAreGood() const;
    // The sales an earlier run of the program left waiting in the data folder for this club, put
    // back in the tickets' log (opened empty when it is not loaded) to be sent: their ticket
    // numbers, and what the volunteer is told of a file set aside (unreadable, or another
    // club's), whose sales are not sent.
    struct TRestoredSales
    {
        QList<int> Restored;
        QString SetAside;
    };
    TRestoredSales RestoreWaitingSales();
    // The sales waiting in the log leave it and the data folder, on the volunteer's word; what
    // the volunteer is told of them, as what is known: not stored when none of a sale's sends
    // can have reached the server, perhaps stored (a reload will show it) otherwise.
    QString LetPendingSalesGo();
    // Why the sales that wait could not be written to the data folder; empty when they are.
    const QString &WaitingSalesNotKept() const { return FWaitingSalesNotKept; }
    void ResetAllEntry();
    void ResetTirage();
    void ResetStatistique();
    void GetTurnvista(const QString &aFRName, bool bIfSaveMemTable);
    // Sends the samples' changes. A sample that an earlier failed send carried is first
    // looked for on the server, which may have stored it before the answer was lost: when
    // the server holds it, it is not sent again.
    void ApplyUpdateTurnvista();
    // A sample as a refusal names it: "l'échantillon de 17:10" (see EChangesRefused).
    static QString SampleName(const QString &aTimeFrame);
    void GetInvalidEntry(const QString &aFRName, bool bIfSaveMemTable);

    // --- Committees; donations, volunteer actions and sponsorships ---------------------
    // A season's committees, joined with the title and date of their calendar activity;
    // every opening of the committee table rebuilds ComitiesTypeList.
    void GetComities(const QString &aClubSeason, bool bIfSaveMemTable);
    void GetTempMemTableComities(const QString &aClubSeasonName, TMemTable &aMemTable);
    void ApplyUpdateComities();
    void CancelUpdateComities();
    void InitMemTablesComities();
    // The members of one committee; one member in one committee; one member in every
    // committee. The three write the same cache file.
    void GetComitiesMembers(int aComitiesID, bool bIfSaveMemTable);
    void GetComitiesMemberVerify(int aComitiesID, int aMemberID, bool bIfSaveMemTable);
    void GetComitiesMemberColor(int aMemberID, bool bIfSaveMemTable);
    void GetTempMemTableComitiesMembers(int aComitiesID, TMemTable &aMemTable);
    void ApplyUpdatecomitiesMembers();
    void CancelUpdatecomitiesMembers();
    void InitMemTablescomitiesMembers();
    // Leaves a new committee of the season in insert state, after the season's last one;
    // returns its order.
    int AddNewComities(const QString &aClubSeasonName);
    // "Ok" once the committee and its members are deleted on the server, or the not-found text.
    // The members go first: after a failure part-way, running it again completes it.
    QString DeleteComities(const QString &aClubSeasonName, int aComitiesID);
    // The highest order of the season's committees; 0 when it has none.
    int GetLastComitiesOrder(const QString &aClubSeasonName);
    // Kept for its callers; it changes nothing.
    void SetComitiesType(int aComitiesID, int aTypeIndex);
    // Adds the member to committee aComitiesID and counts it there, or tells that the member
    // already belongs to it and changes nothing (returns 0, 1 when added). The committee is
    // found among the loaded committees; absent, "Comité non trouvée !" is raised first.
    int AddNewComitiesMember(const QString &aNomComplet, const QString &aComitiesName, int aMemberID,
                             int aComitiesID);
    // Removes the member from committee aComitiesID, counts it out and clears the committee's
    // responsible person when it was that member; raises when either is not found.
    int DeleteComitiesMember(int aMemberID, int aComitiesID);
    // Deletes every member row of the committee on the server; no table is touched. Returns 0.
    int DeleteComitiesALLMember(int aComitiesID);

    // A season's donation requests, volunteer actions and sponsorships. The Add operations
    // leave a new row of the season in insert state for the caller to fill and send; the Del
    // operations answer "Ok" or the table's not-found text.
    void GetDonation(const QString &aClubSeason, bool bIfSaveMemTable);
    void ApplyUpdateDonation();
    void CancelUpdateDonation();
    void InitMemTablesDonation();
    int AddDonation(const QString &aClubSeasonName);
    QString DelDonation(const QString &aClubSeasonName, int aDonationID);
    void GetVolunteers(const QString &aClubSeason, bool bIfSaveMemTable);
    void ApplyUpdateVolunteers();
    void CancelUpdateVolunteers();
    void InitMemTablesVolunteers();
    int AddVolunteers(const QString &aClubSeasonName);
    QString DelVolunteers(const QString &aClubSeasonName, int aVolunteersID);
    void GetSponsor(const QString &aClubSeason, bool bIfSaveMemTable);
    void GetSponsorTempMemTable(const QString &aClubSeason, TMemTable &aMemTable);
    void ApplyUpdateSponsor();
    void CancelUpdateSponsor();
    void InitMemTablesSponsor();
    int AddSponsor(const QString &aClubSeasonName);
    QString DelSponsor(const QString &aClubSeasonName, int aSponsorID);
    // --- Stub receptions, payment receptions and deposits; club seasons, event types and
    // the calendar; attendance (uCohortdeskCalendar.cpp) ---
    // One fund raising's stub receptions, payment receptions and deposits.
    void GetStubReception(const QString &aFundRaising, bool bIfSaveMemTable);
    void ApplyUpdateStubReception();
    void CancelUpdateStubReception();
    void InitMemTablesStubReception();
    void GetPaymentReception(const QString &aFundRaising, bool bIfSaveMemTable);
    void GetPaymentReceptionTempMemTable(const QString &aFundRaisingName, TMemTable &aMemTable);
    void ApplyUpdatePaymentReception();
    void CancelUpdatePaymentReception();
    void InitMemTablesPaymentReception();
    void GetDeposit(const QString &aFundRaising, bool bIfSaveMemTable);
    void ApplyUpdateDeposit();
    void CancelUpdateDeposit();
    void InitMemTablesDeposit();
    // Sends the new stub reception and reloads the fund raising's; the cursor ends on the
    // new row, the one of the greatest StubID, whose StubID is the result.
    int AddNewStubReception(int aMemberID, const QString &aFundRaisingName, const QString &aMemberName,
                            const QString &aNoteStub, const QString &aSelectStub, int aStubQty,
                            const QDateTime &aDate);
    // Changes the current row, which the caller positioned, sends it and reloads.
    int ModificationStubReception(int aMemberID, const QString &aFundRaisingName, const QString &aMemberName,
                                  const QString &aNoteStub, const QString &aSelectStub, int aStubQty);
    // Removes the seller's first stub reception of the fund raising and answers its StubID;
    // raises "Talon non trouvée," when the seller has none.
    int DeleteStubReception(const QString &aFundRaisingName, const QString &aMemberName);
    int AddNewPaymentReception(int aMemberID, const QString &aMemberName, const QString &aFundRaising,
                               const QString &aNote, const QString &aTicketPaid, int aCash, int aCheck,
                               int aTPV, int aDirect, int aPaypal, int aAutres, int aTotal,
                               const QDateTime &aDate);
    // Changes the note, the tickets paid and the amounts of the current row; the member,
    // seller and date arguments are not used (an invalid date is refused all the same).
    int ModificationPaymentReception(int aMemberID, const QString &aMemberName, const QString &aFundRaising,
                                     const QString &aNote, const QString &aTicketPaid, int aCash, int aCheck,
                                     int aTPV, int aDirect, int aPaypal, int aAutres, int aTotal,
                                     const QDateTime &aDate);
    // Appends to the deposits as the caller left them and sends every pending change.
    int AddNewDeposit(const QString &aFundRaisingName, const QString &aNote, int aAmount, int aCheck,
                      int aTPV, int aDirect, int aPaypal, int aAutres, int aTotal, const QDateTime &aDate);

    // Club seasons, event types (door build only) and one season's calendar.
    void GetClubSeason(bool bIfSaveMemTable);
    void ApplyUpdateClubSeason();
    void CancelUpdateClubSeason();
    void InitMemTablesClubSeason();
    void GetEventType(bool bIfSaveMemTable);
    void ApplyUpdateEventType();
    void CancelUpdateEventType();
    void InitMemTableEventType();
    // The door build joins each activity's event type; the other programs' calendar has none.
    void GetCalendar(const QString &sClubSeason, bool bIfSaveMemTable);
    void GetCalendarTempMemTable(const QString &sClubSeason, TMemTable &aMemTable);
    void ApplyUpdateCalendar();
    void CancelUpdateCalendar();
    void InitMemTablesCalendar();
    int AddNewClubSeason(const QString &aClubSeasonName);
    QString DeleteClubSeason(const QString &aClubSeasonName);
    int AddActivityCalendar(const QString &sClubSeason);
    QString DeleteEventType(int aEventTypeID);
    QString DeleteActivityCalendar(const QString &sClubSeason, int aCalendarActivityID);
    // Gives the activity aCalID the event type aEventTypeIndex on the server directly; the
    // module's tables are not touched.
    void SetEventTypeCalendar(int aCalID, int aEventTypeIndex);

    // Attendance confirmations and sheets.
    void GetAttConf(bool bIfSaveMemTable);
    void ApplyUpdateAttConf();
    void CancelUpdateAttConf();
    void InitMemTablesAttConf();
    void GetAttSheetList(bool bIfSaveMemTable);
    void ApplyUpdateAttSheetList();
    void CancelUpdateAttSheetList();
    void InitMemTablesAttSheetList();
    void GetAttConfPerActivity(int aCalendarActivityName, TMemTable &aMemTable);
    void GetAttSheetListPerActivity(int aCalendarActivityName, TMemTable &aMemTable);
    // The member's attendance at the current club season's accountable activities (door build).
    void GetAttSheetListPerMembers(int aCalendarActivityMembers, TMemTable &aMemTable);
    int AddMemberAttConf(int CalID, int MemberID, const QString &CalName, const QString &MemberName,
                         const QString &aReason);
    // Replaces the activity's sheet with one row per member id of the list. Every entry is
    // read before anything is sent: one that is not a whole number raises and leaves the
    // sheet on the server as it was.
    int AddAttendanceSheetList(int aPLCalID, const QString &aPLCalName, const QStringList &SL_aPLMemberID);

    // --- Members and roles, prospects, ticket distribution (uCohortdeskMembers.cpp) ---
    // A new active member with role 5 and the MD5 form of aPwd; answers the id of the member
    // that the server added, also kept in NewMemberID, or -1 when none appeared.
    int AddNewMember(const QString &aParrain, const QString &aPwd);
    int AddNewMember(const QString &aName, const QString &aPwd, const QString &aEMail,
                     const QString &aParrain);
    // True when the seller has no sold ticket of the fund raising that is unpaid (or whose
    // stub is not back); a ticket whose state is not recorded counts as not paid or not back.
    // FDMemTableMesBillets is left filtered on the tickets that hold the removal back, until
    // the caller changes the filter or the table's next load removes it.
    bool ValidBeforeDeleteMember_TicketNotPaid(const QString &aCurrentFundRaising, const QString &aMember);
    bool ValidBeforeDeleteMember_StubNotBack(const QString &aCurrentFundRaising, const QString &aMember);
    // Makes the member EditedMemberID inactive (its row stays on the server); answers aMember,
    // or "Membre non trouvée," when no active member has that id.
    QString DeleteMember(const QString &aMember);
    void MemberChangePwd(const QString &aPassword);
    void MemberChangePwdByMemberID(int aMemberID, const QString &aPassword);
    void GetRoles(bool bIfSaveMemTable);
    void InitMemTablesRoles();
    // Gives the active or inactive member named aMembers (exactly) the role aRoleIndex on the
    // server; no table here changes and nothing happens when no member has that name.
    void SetRolesMembers(const QString &aMembers, int aRoleIndex);

    // Prospects and their events, every member's or one member's.
    void GetAllProspect(bool bIfSaveMemTable);
    void GetAllProspectEvent(bool bIfSaveMemTable);
    void GetProspect(int aMemberID, bool bIfSaveMemTable);
    void GetProspectEventByMemberID(int aMemberID, bool bIfSaveMemTable);
    void GetProspectEventByMemberIDAndProspectID(int aMemberID, int aProspectID, bool bIfSaveMemTable);
    void GetProspectTempMemTable(int aMemberID, TMemTable &aMemTable);
    void ApplyUpdateProspect();
    void ApplyUpdateProspectEvent();
    void CancelUpdateProspect();
    void CancelUpdateProspectEvent();
    void InitMemTablesProspect();
    void InitMemTablesProspectEvent();
    // Leaves the member's new prospect in insert state, no action flag set, for the caller
    // to fill and send.
    int AddNewProspect(int aMemberID);
    QString DeleteProspect(int aMemberID, int aProspectID);
    // The statistics and draw programs' form: a prospect of this program's user (uID).
    QString DeleteProspect(int aProspectID);
    // Resets on every prospect of the member each action flag whose character of
    // aProtActions is 0 (contacted, uninterested, bought, sponsored; another digit keeps it),
    // after showing the statement; then reloads the member's prospects. Anything but four
    // digits raises before anything is shown or sent.
    void InitProspectAction(int aMemberID, const QString &aProtActions);
    // aTempDate in the user's short date form with a four-digit year, or as YYYY-MM-DD; another
    // text raises before anything is sent.
    int AddNewProspectEvent(int aMemberID, int aProspectID, const QString &aTempDate,
                            const QString &aTempText);
    QString DeleteProspectEvent(int aMemberID, int aProspectEventID);

    // The log of the tickets handed to the sellers and given back.
    void GetDistributionList(bool bIfSaveMemTable);
    void GetDistributionListYear(const QString &aFundRaising, bool bIfSaveMemTable);
    void ApplyUpdateDistributionList();
    void CancelUpdateDistributionList();
    void InitMemTablesDistributionList();
    // Hands every loaded member, in table order, a block of aQtyPerMember tickets following
    // the previous member's, at the fund raising's prices, and sends the log rows in one
    // change set. With the fund raisings not loaded it raises and sends nothing. When the
    // server refuses a block, the rows of the blocks it created are sent, the refused one is
    // dropped and the error is raised again. Returns 1.
    int DistributionGeneral(const QString &aFundRaisingName, int aStartingNumber, int aQtyPerMember);
    // One more block for a seller (member id -1 when the name is not a loaded member's), at
    // the prices of the loaded fund raisings, as DistributionGeneral. When the server refuses
    // the block or the return, its row is dropped and the error raised.
    int AddNewDistribution(const QString &aFundRaisingName, const QString &aVendorName,
                           const QString &aNoteDistrib, int aStartingNumber, int aQtyPerMember);
    // The tickets a seller gives back, deleted on the server.
    int ReturnDistributionList(const QString &aFundRaisingName, const QString &aMemberName,
                               int aNoTicketStart, int aNoTicketEnd, const QString &aNoteDistrib);

private:
    // The five table patterns.
    void Get(const QString &aOperation, const QVariantList &aArgs, bool bIfSaveMemTable);
    void TempMemTable(const QString &aOperation, const QVariantList &aArgs, TMemTable &aMemTable);
    // Names one change of a table for the user ("le gagnant du prix n° 3"), from its change set
    // alone, whose row is current.
    using TChangeName = std::function<QString(TMemTable &aChange)>;
    // Sends aTable's change log. With aName, a send refused for good is taken only for the
    // changes it refuses: each change goes alone, once; those refused for good leave the log
    // (undone) and are told, naming each with aName, once the others are stored.
    void ApplyUpdate(TClubTable aTable, const TChangeName &aName = {});
    // After a send of aTable's log refused for good (aWholeRefusal): each change goes alone,
    // once, in order; a log of one change is not sent again, the refusal being its own. aEnd
    // hears how each ended (aRefusal null: stored) and may take its row out of the log itself
    // (it returns true); otherwise a stored change is accepted and a refused one undone. A
    // failure that may heal ends the walk and is raised, the changes not sent yet staying; the
    // change in flight is then the log's first.
    void SendEachAlone(TMemTable &aTable, const QString &aApplyName, const EServerError &aWholeRefusal,
                       const std::function<bool(TMemTable &aChange, const EServerError *aRefusal)> &aEnd);
    // SendEachAlone, each change refused named with aName. Raises EChangesRefused naming them once
    // the others are stored. A failure on the way runs aOnFailure and is raised with the
    // refusals told first, keeping its kind (a lost answer told through aLostTold when given).
    void SendAloneTellingRefusals(TMemTable &aTable, const QString &aApplyName, const EServerError &aRefusal,
                                  const TChangeName &aName, const std::function<void()> &aOnFailure,
                                  const std::function<EAnswerLost(const EAnswerLost &)> &aLostTold = {});
    // What the user is told of changes refused for good: aRefused, a clause each, as a sentence.
    static QString RefusedChangesTold(const QStringList &aRefused);
    // Who refused a change and why, as a clause: "le serveur l'a refusé : …", or its gateway;
    // agreeing with a feminine subject (a sale) when bFeminine, with several when bPlural.
    static QString RefusedBy(const EServerError &aRefusal, bool bFeminine);
    static QString RefusedBy(bool bByGateway, const QString &aReason, bool bFeminine, bool bPlural = false);
    // The inserted rows of aTable's change log, by the values of their key fields, after a
    // send: those the server held already (with its row) and those sent.
    struct TInsertsSent
    {
        std::vector<std::pair<QVariantList, std::unique_ptr<TMemTable>>> Stored;
        QList<QVariantList> Sent;
    };
    // Sends aTable's change log, as ApplyUpdate does. A send whose answer was lost may have
    // reached the server: every inserted row an earlier failed send carried is first looked
    // up with aLookup (a load taking the values of aKeyFields) and, when the server holds
    // it, left out of the send, so that it is never stored twice. A send whose connection
    // broke with no answer is followed at once by one such send; after a time-out, or a
    // second broken connection, the log stays and EAnswerLost is raised, unless the server
    // holds every row already.
    // With aName, a send refused for good is taken only for the rows it refuses (see ApplyUpdate).
    TInsertsSent SendCheckingInserts(TClubTable aTable, const QStringList &aKeyFields, const QString &aLookup,
                                     const TChangeName &aName = {});
    // After a send of aTable's log refused for good: the rows aResult found stored leave the log,
    // and each other change goes alone (SendEachAlone); those refused are told, with aName.
    void SendRefusedAlone(TClubTable aTable, const TChangeName &aName,
                          const std::function<QVariantList(const TMemTable &)> &aKeyOf,
                          const TInsertsSent &aResult, const EServerError &aRefusal);
    // After a send whose answer was lost: whether the server holds every row of aResult.Sent,
    // which then move to aResult.Stored. A look-up that fails tells nothing.
    bool FoundStored(const QString &aLookup, TInsertsSent &aResult);
    // The row that aLookup (a load taking the values of a row's key fields) finds on the
    // server; nullptr when the server holds none.
    std::unique_ptr<TMemTable> StoredRow(const QString &aLookup, const QVariantList &aKey);
    void CancelUpdate(TClubTable aTable);
    void InitMemTables(TClubTable aTable);
    // After an apply whose connection broke with no answer: reads the table again by its last
    // load and raises EAnswerLost saying so. Without a load to repeat, or when it fails, the
    // table keeps its change log and refuses to send it until it is loaded again.
    [[noreturn]] void ReloadAfterLostAnswer(TClubTable aTable);
    // After an apply whose answer may still land (none in time, or a gateway's 502 or 504): the
    // table keeps its change log and refuses to send it until it is loaded again; raises
    // EAnswerLost saying so.
    [[noreturn]] void KeepUnconfirmed(TClubTable aTable, const EAnswerLost &aLost);
    // Whether every row of the table's change log is a changed row (none new, none deleted).
    static bool OnlyModified(const TMemTable &aTable);
    // What the user is told when a log of changed rows only lost its answer: it stays to send.
    static EAnswerLost ModifiedRowsLost(const QString &aServerTable, const EAnswerLost &aLost);

    // Before a load of aTable: the filter that a removal check left on it, if the caller did
    // not change it since, is removed.
    void DropCheckFilter(TMemTable &aTable);

    // Runs an operation's statements in order; an error names the statement that failed
    // and how many ran before it.
    void RunStatements(const QString &aOperation, const QVariantList &aArgs);
    // Reload, append, leave in insert state: the new row is the caller's to fill.
    void AppendAfterReload(TClubTable aTable, const std::function<void()> &aReload);
    // Reload, locate the key; absent: aNotFound and nothing sent; present: aBeforeDelete
    // (when given), then delete, send, reload and aDone.
    QString DeleteAfterReload(TClubTable aTable, const std::function<void()> &aReload,
                              const QString &aKeyField, const QVariant &aKey, const QString &aDone,
                              const QString &aNotFound, const std::function<void()> &aBeforeDelete = {});
    // Reload, append a row that aFill sets, send it and reload: the table then holds the
    // server's rows, the new one with the key the server gave it.
    void AddAfterReload(TClubTable aTable, const std::function<void()> &aReload,
                        const std::function<void(TMemTable &)> &aFill);
    // Members and roles, prospects, ticket distribution.
    int AddMember(const std::function<void(TMemTable &)> &aFill,
                  const std::function<bool(TMemTable &)> &aIsOurs);
    bool NoSoldTicketWhere(const QString &aCurrentFundRaising, const QString &aMember,
                           const QString &aFilter);
    // How a seller's block of tickets came to be on the server.
    enum class TBlockMade
    {
        Now,             // by this call
        Earlier,         // by an earlier run, whose log row did not reach the server
        EarlierAndLogged // by an earlier run, logged
    };
    struct TTicketPrices;
    // Asks the server for a seller's block. A block whose answer was lost, or that the server
    // refuses because an earlier run of this step made it for this seller, is found on the
    // server instead of failing, so that a distribution run again completes.
    TBlockMade MakeBlock(const QString &aFundRaisingName, const QString &aType, const QString &aSeller,
                         int aMemberID, int aFrom, int aQty, const TTicketPrices &aPrices);
    // Posts the log row of a block just made; a block an earlier run made keeps the row that
    // run wrote, on the server or still waiting to be sent, and the new one goes.
    void KeepMoveRow(TBlockMade aMade);
    // Every ticket of aFrom..aTo is on the server, the seller's: its member id and, for a
    // seller who is not a member, its name.
    bool BlockOnServer(const QString &aFundRaisingName, const QString &aSeller, int aMemberID, int aFrom,
                       int aTo);
    // How a block found on the server came to be there: aUnlogged when no movement of the log
    // (on the server or waiting here) covers it, EarlierAndLogged when only this very step
    // (type and range) does; nothing when the tickets are not the seller's or another
    // movement handed them out.
    std::optional<TBlockMade> BlockFoundMade(const QString &aFundRaisingName, const QString &aType,
                                             const QString &aSeller, int aMemberID, int aFrom, int aTo,
                                             TBlockMade aUnlogged);
    // Appends a row to the distribution log, left in insert state.
    void AppendDistribution(const QString &aFundRaisingName, const QString &aType, int aMemberID,
                            const QString &aSeller, int aFrom, int aTo, const QString &aNotes);
    // Raises for an operation that only the door program's build carries.
    static void RequireFullBuild(const QString &aOperation);
    // The program's club-server client; raises when it is not made yet.
    static TZIDovaro &Client();
    int CountEnteredTickets() const;
    // A fund raising's ticket prices, with and without taxes, from the loaded fund raisings;
    // 0 and 0 when it is not among them or the fund raisings are not loaded.
    struct TTicketPrices
    {
        double WithTaxes = 0;
        double WithoutTaxes = 0;
    };
    TTicketPrices TicketPrices(const QString &aFundRaisingName) const;
    // The same for tickets handed to sellers, which keep their prices: raises, before
    // anything is sent, when the fund raisings are not loaded.
    TTicketPrices LoadedTicketPrices(const QString &aFundRaisingName) const;

    // A ticket of a fund raising, as a sale at the door names it.
    struct TSoldTicket
    {
        QString FundRaisingName;
        int BilletNo = 0;
        bool operator==(const TSoldTicket &) const = default;
    };
    // The server's row of that ticket when it holds it sold; nullptr otherwise.
    std::unique_ptr<TMemTable> SoldTicketOnServer(const TSoldTicket &aTicket);
    void KeepServerRow(const TSoldTicket &aTicket, const TMemTable &aServerRow);
    // Moves the tickets' cursor to the sale of that ticket waiting in the log, among the rows
    // that pass the filter; false when there is none.
    bool LocatePendingSale(int aNo);
    bool LocateSaleRow(const TSoldTicket &aSale);
    static TSoldTicket SaleOf(const TMemTable &aRows);
    // The sales waiting in the tickets' log, of every fund raising.
    QList<TSoldTicket> PendingSaleList() const;
    // Looks up each sale of the log that an earlier send may have stored. One the server holds
    // leaves the log, the server's row in its place: stored when it is this station's own,
    // sold elsewhere otherwise. A look-up that fails raises aBroken (the send just lost) or its
    // own error, the sales still waiting; with bQuiet it returns false instead.
    bool SettleWaitingSales(const std::optional<EAnswerLost> &aBroken, bool bQuiet = false);
    // Those of aSales that still wait.
    QList<TSoldTicket> SalesLeftIn(const QList<TSoldTicket> &aSales);
    // aSales' send failed: they wait, and are kept in the data folder; with bMayBeStored its
    // answer was lost, and the server may hold them.
    void KeepWaiting(const QList<TSoldTicket> &aSales, bool bMayBeStored = false);
    void SaveWaitingSales();
    // The tickets' send was refused for good (aRefusal): each change goes alone (SendEachAlone).
    // A sale stored is told stored, one sold already is looked up, one refused leaves the log
    // and is told not made; an erase refused is undone and told.
    void SendTicketsAlone(const QString &aApplyName, const EServerError &aRefusal);

    // The sale's row of the log gives way to the row the server holds, which is not logged.
    void PutServerRow(const TSoldTicket &aSale, const TMemTable &aServerRow);
    // After a send: aServerRow, or the row read from the server when it is nullptr.
    void ReadBackTicket(const TSoldTicket &aTicket, const TMemTable *aServerRow);
    void CreateTables();
    void CalcDonationFields(TMemTable &aTable);
    void ComitiesCalendarAfterOpen(TMemTable &aTable);

    TMemTable *FTables[ClubTableCount] = {};
    // The filter text that a removal check left on a table, until that table's next load.
    QHash<const TMemTable *, QString> FCheckFilters;
    // Per table, the keys of the inserted rows that a failed send carried: the server may
    // hold them already (its answer was lost).
    QHash<int, QList<QVariantList>> FUnconfirmedInserts;
    // Per table, the last load from the server.
    struct TLoad
    {
        QString Operation;
        QVariantList Args;
        bool bSave = false;
    };
    QHash<int, TLoad> FLastLoads;
    // The tables whose change log went out with an answer lost and could not be read again.
    QSet<int> FUnconfirmedTables;
    // The door's sales, each try as it went, and those that wait.
    std::unique_ptr<TWaitingSales> FWaitingSales;
    QString FWaitingSalesNotKept;
    enum class TSaleEnd
    {
        Stored,
        SoldElsewhere, // Why: where the server says it was sold ("à la porte #2")
        Refused,       // Why: the reason of the server or of its gateway (ByGateway)
        EraseRefused   // an entry erased, refused for good; Why as for Refused
    };
    struct TSaleOutcome
    {
        TSoldTicket Sale;
        TSaleEnd End = TSaleEnd::Stored;
        QString Why;
        bool ByGateway = false;
    };
    // "#25", with the fund raising when it is not the current one.
    static QString SaleName(const TSoldTicket &aSale);
    // The sales the last send of the tickets settled.
    QList<TSaleOutcome> FSaleOutcomes;
};

// The program's club data module, made at start-up after ZIDovaro; nullptr before.
extern TCohortdesk *Cohortdesk;
// The committee type of each committee of the last opened committee table, in table order.
extern QStringList ComitiesTypeList;
