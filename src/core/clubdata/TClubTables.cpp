/*
 * Builds once, then serves, the registry of the club module's memory tables. The fields of a table
 * are written as compact text, in groups separated by semicolons, which ParseFields turns into
 * declarations with the help of TypeOf. MakeRegistry lines up the entries through Table, adds the
 * options some of them need and checks that their order matches TClubTable, because Def uses the
 * enum value as a list index. The first call that reaches All, directly or through Def or Find,
 * runs all of this, so a malformed field text or a misplaced entry surfaces there as
 * std::logic_error.
 */
#include "core/clubdata/TClubTables.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The size of PrenomConjointe is left as %1 because two tables share this text: MakeRegistry fills
// in 50 for Members and 100 for MembersAll. The text must go through arg before it is parsed,
// since TypeOf accepts only digits between the parentheses and String(%1) would make ParseFields
// throw.
const QString MembersFields =
    u"MemberID AutoInc; Actif Integer; NomComplet String(50); Cellulaire String(20); Couriel String(100);"
    " Employeur TitleProf Adresse VilleProv String(150); CodePostal String(7); TelephoneBureau String(20);"
    " LienProf String(100); TelephoneMaison String(20); AdressePerso VilleProvPerso String(150);"
    " CodePostalPerso String(7); LienPerso String(100); DateNaissance Date; PrenomConjointe String(%1);"
    " NbEnfant Integer; IntroYear String(4); IntroFullDate Date; Parain String(50); Mentions Description "
    "Memo;"
    " PhotoFaceIcon PhotoOfficielle Blob; OutputDirectory String(250); OptAdrPersoVSPro IfIncludeCieName "
    "Boolean;"
    " Password String(50); RoleID Integer; NeedRefreshBillets Boolean; AutoUpDLVersion String(20);"
    " TimeStamp DateTime"_s;

// The door build's calendar query joins the event types; MoisGroupe is filled by no query.
const QString CalendarFields =
    u"CalID Integer required; ClubSeason String(25); CalDate Date; CalFrom CalTo DateTime; CalTitle "
    u"String(100);"
    " CalMemo String(250); CalWhere String(100); EventTypeID Integer full; CalType String(50); CalIfMixte "
    "Boolean;"
    " CalAttendees String(250); CalReminderHrs Integer; TimeStamp DateTime; EventTypeName String(50) full;"
    " EventTypeColor Integer full; EventTypeIcon Blob full; IsAccountable IsBuyoutable Boolean full;"
    " EtWeight Integer full; Displayed Boolean full"_s;
// The leading semicolon closes the last group of CalendarFields, to which this text is appended.
// Without it, "Displayed Boolean full MoisGroupe String(20) full" would be read as one group and
// give String(20) fields named Displayed, Boolean, full and MoisGroupe.
const QString MoisGroupe = u"; MoisGroupe String(20) full"_s;

// The type at the end of a group applies to every name before it, and so does "full":
// "IsSendTicketAuto IsSendTicketAutoFull Boolean full" declares two Boolean fields, both FullOnly.
// A name moved to another group therefore takes on that group's type, size and flags.
const QString ClubInfosFields =
    u"InfoID Integer; ClubAddress String(50); ClubMemo String(50); ClubCharteredDate String(250);"
    " ClubName ClubStreetAdr ClubCity ClubStateProv ClubPostalCode WebSite String(20);"
    " InvoiceHeaderAddress InvoiceReturnAddress Boolean; InvoiceMemo1 InvoiceMemo2 Memo; InvoiceSlogan "
    "String(20);"
    " InvoiceTaxable Boolean;"
    " InvoiceTx1Name InvoiceTx2Name InvoiceTx3Name InvoiceTx1No InvoiceTx2No InvoiceTx3No String(20);"
    " InvoiceTx1Taux InvoiceTx2Taux InvoiceTx3Taux Single; AccountNo Institution NoOrganismeCaritatif "
    "String(20);"
    " SolicTitle SolicCorpse SolicSign PromiseTitle PromiseCorpse PromiseSign ThanksTitle ThanksCorpse "
    "ThanksSign Memo;"
    " ClubSlogan String(20); ClubLogo Blob; ElectronicTicketUse Boolean;"
    " ElectronicTicketImg ElectronicTicketImgBottom Blob;"
    " ElectronicTicketListMember ElectronicPaymentUse ElectronicPaymentDynParams Boolean;"
    " ElectronicPaymentURL String(20); ElectronicPayment_PK ElectronicPayment_SK String(150);"
    " ElectronicPaymantCurrency String(50); ElectronicTicketIntColor LongWord; OnlineSalesUse Boolean;"
    " OnlineSalesDefaultSaleman Integer; OnlineSalesAllowReassign OnlineSalesUseDefaultBaseURL Boolean;"
    " OnlineSalesBaseURLCustom String(150); IsSendTicketAuto IsSendTicketAutoFull Boolean full;"
    " MandatoryEventsPoints BuybackEventsPoints FRSalesPoints VolunteerActionsPoints Integer full;"
    " IsThresholdLimitActive Boolean full; OrangeZoneThresholdLimit RedZoneThresholdLimit Integer full;"
    " TimeStamp DateTime"_s;

// WinnerLookups refers to BilletNo, Vendeur and several Acheteur columns of this text by name, so
// renaming one of them here means renaming it there as well; the parser does not compare the two.
const QString BilletsFields =
    u"BilletID Integer required; Vendu Boolean; VenduDate DateTime; Annule Boolean; AnnuleDate DateTime;"
    " FundRaisingName String(50); BilletNo Integer; MemberID Integer; Vendeur String(50);"
    " AcheteurNomComplet String(75); AcheteurCompagnie String(50); AcheteurTel String(12);"
    " AcheteurCouriel String(50); AcheteurAdresse String(100); AcheteurVilleProv String(50);"
    " AcheteurCodePostal String(12); TalonRemis Boolean; TalonRemisDate DateTime; PaiementRecu Boolean;"
    " PaiementRecuNote String(150); BilletPaye Boolean; BilletPayeDate DateTime; TableTag String(50);"
    " DoorID Integer; DoorTime DateTime; PrixAvecTx PrixSansTx Single; ThanksLtr Boolean; ThanksLtrDate "
    "DateTime;"
    " IsWebSale InvoiceGen Boolean; InvoiceGenDate DateTime; TicketGen Boolean; TicketGenDate DateTime;"
    " InvoiceSend Boolean; InvoiceSendDate DateTime; TicketSend Boolean; TicketSendDate DateTime;"
    " TimeStamp DateTime"_s;

// A narrower view of the ticket table than BilletsFields: VenduDate, AnnuleDate, MemberID and
// TableTag are absent, and AcheteurNomComplet holds 50 characters instead of 75. The two texts are
// independent, so a column needed in both tables has to be added to both.
const QString MesBilletsFields =
    u"BilletID Integer required; Vendu Annule Boolean; FundRaisingName String(50); BilletNo Integer;"
    " Vendeur String(50); AcheteurNomComplet AcheteurCompagnie String(50); AcheteurTel String(12);"
    " AcheteurCouriel String(50); AcheteurAdresse String(100); AcheteurVilleProv String(50);"
    " AcheteurCodePostal String(12); TalonRemis Boolean; TalonRemisDate DateTime; PaiementRecu Boolean;"
    " PaiementRecuNote String(150); BilletPaye Boolean; BilletPayeDate DateTime; DoorID Integer;"
    " DoorTime DateTime; PrixAvecTx PrixSansTx Single; ThanksLtr Boolean; ThanksLtrDate DateTime;"
    " IsWebSale InvoiceGen Boolean; InvoiceGenDate DateTime; TicketGen Boolean; TicketGenDate DateTime;"
    " InvoiceSend Boolean; InvoiceSendDate DateTime; TicketSend Boolean; TicketSendDate DateTime;"
    " TimeStamp DateTime"_s;

// Differs from MesBilletsFields in types as well as in names: Vendu and Annule are Integer instead
// of Boolean, the prices are Float instead of Single, and BilletID is AutoInc. One text cannot
// simply replace the other.
const QString MesBilletsTempFields =
    u"BilletID AutoInc; Vendu Integer; VenduDate DateTime; Annule Integer; AnnuleDate DateTime;"
    " FundRaisingName String(50); BilletNo Integer; Vendeur String(50); AcheteurNomComplet String(75);"
    " AcheteurCompagnie String(50); AcheteurTel String(15); AcheteurCouriel String(50);"
    " AcheteurAdresse String(100); AcheteurVilleProv String(50); AcheteurCodePostal String(12);"
    " TalonRemis Boolean; TalonRemisDate Date; PaiementRecu Boolean; PaiementRecuNote String(150);"
    " BilletPaye Boolean; BilletPayeDate Date; TableLog String(50); DoorID Integer; DoorTime DateTime;"
    " PrixAvecTx PrixSansTx Float; ThanksLtr Boolean; ThanksLtrDate DateTime; IsWebSale InvoiceGen Boolean;"
    " InvoiceGenDate DateTime; TicketGen Boolean; TicketGenDate DateTime; InvoiceSend Boolean;"
    " InvoiceSendDate DateTime; TicketSend Boolean; TicketSendDate DateTime; TimeStamp DateTime"_s;

// The Sponsor entry's FRLabel lookup finds its row by FundRaisingID and shows FundRaisingName, so
// both names must stay in step with that lookup.
const QString FundRaisingFields =
    u"FundRaisingID Integer; FundRaisingName ActivityPlace String(20); ActivityDate Date;"
    " EventStartTime Time full; BeginDate EndDate Date; EndTime Time full; TicketQuantity TicketPrize "
    "Integer;"
    " TicketPrizeWoTaxes Single; FundRaisingType Notes String(20); Active Integer; Memo String(20);"
    " LicenceNumber String(50) full; ChairPerson DistribuedQty SaledQty PaidQty Integer;"
    " SaledAmount PaidAmount SaledAmountWoTx PubAmount Float; Presence Integer"_s;

// The prizes' winner details, read from the sold tickets at the moment they are shown.
QList<TClubLookupDecl> WinnerLookups()
{
    // The lookups share one key and differ only in name, size and result column. WinnerBilletID is
    // compared with BilletNo, not with BilletID: a prize row holding 125 shows the buyer of the
    // loaded ticket whose BilletNo is 125.
    const auto winner = [](const QString &aName, int aSize, const QString &aColumn) {
        return TClubLookupDecl{aName,         aSize,  u"WinnerBilletID"_s, TClubTable::Billets,
                               u"BilletNo"_s, aColumn};
    };
    return {winner(u"WinnerName"_s, 75, u"AcheteurNomComplet"_s),
            winner(u"WinnerCie"_s, 50, u"AcheteurCompagnie"_s),
            winner(u"WinnerTel"_s, 20, u"AcheteurTel"_s),
            winner(u"WinnerCouriel"_s, 50, u"AcheteurCouriel"_s),
            winner(u"WinnerAdresse"_s, 100, u"AcheteurAdresse"_s),
            winner(u"WinnerVille"_s, 50, u"AcheteurVilleProv"_s),
            winner(u"WinnerCodeP"_s, 7, u"AcheteurCodePostal"_s),
            winner(u"VendeurBillet"_s, 50, u"Vendeur"_s)};
}

// Fills the parts that every entry states and parses its field text at once, so a malformed text
// throws while the registry is being built. Lookups and calculated fields stay empty and the
// options keep the defaults of TClubTableDef; MakeRegistry changes them afterwards where an entry
// needs it.
TClubTableDef Table(TClubTable aId, const QString &aName, const QString &aServerTable,
                    const QString &aApplyName, const QString &aCacheName, const QString &aFields)
{
    TClubTableDef def;
    def.Id = aId;
    def.Name = aName;
    def.ServerTable = aServerTable;
    def.ApplyName = aApplyName;
    def.CacheName = aCacheName;
    def.Fields = TClubTables::ParseFields(aFields);
    return def;
}

// Appends one entry per TClubTable value, in enum order. It runs inside the initialisation of the
// static list in All, so it must not call All, Def or Find: that would re-enter the
// initialisation. ParseFields can be called here because it does not touch the registry.
QList<TClubTableDef> MakeRegistry()
{
    using T = TClubTable;
    QList<TClubTableDef> all;
    all << Table(T::Members, u"FDMemTableMembers"_s, u"Members"_s, u"MEMBERS"_s, u"Members.mtb"_s,
                 MembersFields.arg(50));
    all << Table(T::Calendar, u"FDMemTableCalendar"_s, u"Calendar"_s, u"CALENDAR"_s, u"Calendar.mtb"_s,
                 CalendarFields + MoisGroupe);
    all << Table(T::ClubInfos, u"FDMemTableClubInfos"_s, u"ClubInfos"_s, u"CLUBINFOS"_s, u"ClubInfos.mtb"_s,
                 ClubInfosFields);
    all << Table(T::MesBillets, u"FDMemTableMesBillets"_s, u"Billets"_s, u"BILLETS"_s, u"MesBillets.mtb"_s,
                 MesBilletsFields);
    // last() is the entry appended just above. A line that sets an option must stay directly below
    // its own entry, or it would change another table; an entry inserted between the two would
    // silently receive the option.
    all.last().EmptyStringAsNull = true;
    all << Table(T::Roles, u"FDMemTableRoles"_s, u"Roles"_s, QString(), u"Roles.mtb"_s,
                 u"RoleID Integer; RoleName RoleDescription String(20); TimeStamp DateTime"_s);
    all << Table(T::DrawLotsPrizes, u"FDMemTableDrawLotsPrizes"_s, u"DrawLotsPrizes"_s, u"DRAWLOTSPRIZES"_s,
                 u"DrawLotsPrizes.mtb"_s,
                 u"PrizeID Integer; FundRaisingName String(20); PrizeNo Integer; DisplayedText String(20);"
                 " Value Integer; Notes String(20); WinnerBilletID Integer"_s);
    // The lookups name the Billets table by its enum value, not by a reference to its entry, so it
    // does not matter that Billets is appended further down.
    all.last().Lookups = WinnerLookups();
    all << Table(T::FundRaising, u"FDMemTableFundRaising"_s, u"FundraisingList"_s, u"FUNDRAISINGLIST"_s,
                 u"FundRaising.mtb"_s, FundRaisingFields);
    all << Table(T::DistributionList, u"FDMemTableDistributionList"_s, u"DistributionList"_s,
                 u"DISTRIBUTIONLIST"_s, u"DistributionList.mtb"_s,
                 u"DistID Integer; DateDist Date; Vendeur String(20); From To Integer; Type Notes String(20);"
                 " TimeStamp DateTime; FundRaisingName String(20)"_s);
    all << Table(T::StubReception, u"FDMemTableStubReception"_s, u"StubReception"_s, u"STUBRECEPTION"_s,
                 u"StubReception.mtb"_s,
                 u"StubID Integer; FundRaisingName String(20); DateStub DateTime; MemberID Integer;"
                 " Vendeur String(20); StubQuantity Integer; Stub String(500); Notes String(20)"_s);
    all << Table(
        T::PaymentReception, u"FDMemTablePaymentReception"_s, u"PaymentReception"_s, u"PAYMENTRECEPTION"_s,
        u"PaymentReception.mtb"_s,
        u"PaimentReceptionID Integer; FundRaisingName String(50); PaimentDate DateTime; MemberID Integer;"
        " Vendeur String(250);"
        " AmountCash AmountCheck AmountTPV AmountDirect AmountPaypal AmountAutres AmountTotal Integer;"
        " Notes String(20); TicketsPaid String(500); PaymentDeposit Boolean;"
        " PaymentDepositDate DateTime"_s);
    all.last().EmptyStringAsNull = true;
    all << Table(T::Deposit, u"FDMemTableDeposit"_s, u"Deposit"_s, u"DEPOSIT"_s, u"Deposit.mtb"_s,
                 u"DepositID Integer; FundRaisingName String(20); Date Date;"
                 " Argent Check TPV Direct Paypal Autres Total Integer; Notes String(20)"_s);
    // MesBillets, Billets and StatsBillets all read the server table Billets, but each has its own
    // cache file, so saving one does not replace the rows saved for another. Billets and
    // MesBillets also share the apply name BILLETS.
    all << Table(T::Billets, u"FDMemTableBillets"_s, u"Billets"_s, u"BILLETS"_s, u"Billets.mtb"_s,
                 BilletsFields);
    // The literal is split between the last name and its type, so the space that opens the final
    // piece is needed: without it the last word would be "ClubDivisionString(20)", which is not a
    // known type, and the registry would throw.
    all << Table(
        T::ClubList, u"FDMemTableClubList"_s, QString(), QString(), QString(),
        u"ClubID Integer required;"
        " ClubNo ClubShortName ClubPassword AppServerDNS DBFileName ClubName ClubDistrict ClubDivision"
        " String(20)"_s);
    all << Table(
        T::StatsBillets, u"FDMemTableStatsBillets"_s, u"Billets"_s, QString(), u"StatsBillets.mtb"_s,
        u"Vendeur String(20); countDistribued sumSell sumAnnule sumStub sumPaid sumToReceive Integer"_s);
    // The only entry with cached updates switched off; it also has no apply name, so no change set
    // is sent for it.
    all.last().CachedUpdates = false;
    all << Table(
        T::ClubSeason, u"FDMemTableClubSeason"_s, u"ClubSeasonList"_s, u"CLUBSEASONLIST"_s,
        u"ClubSeason.mtb"_s,
        u"ClubSeasonID Integer; ClubSeasonName String(20); BeginDate EndDate Date; Active Boolean"_s);
    all << Table(
        T::AttendanceConfirmation, u"FDMemTableAttendanceConfirmation"_s, u"AttendanceConfirmation"_s,
        u"ATTENDANCECONFIRMATION"_s, u"AttendanceConfirmation.mtb"_s,
        u"AttConfID Integer; AttConfCalID String(20); AttConfCalName String(250);"
        " AttConfMemberID String(20); AttConfMemberName String(250);"
        " AttConfWillPresent AttConfWillEscorted Integer; AttConfNoteToComity AttConfAbsReason String(20);"
        " AttConfDateAnswered DateTime"_s);
    // The cache file name starts with a lower-case letter, unlike the others. On a file system
    // that distinguishes case, changing it would leave files already saved under this spelling
    // unfound.
    all << Table(T::ComitiesMembers, u"FDMemTableComitiesMembers"_s, u"ComitiesMembers"_s,
                 u"COMITIESMEMBERS"_s, u"comitiesMembers.mtb"_s,
                 u"ComitiesMembersID MemberID Integer; NomComplet String(250); Responsable Boolean;"
                 " ComitiesID Integer; ComitiesName String(250); TimeStamp DateTime; imgClub Blob"_s);
    all << Table(
        T::Turnvista, u"FDMemTableTurnvista"_s, u"Turnvista"_s, u"TURNVISTA"_s, u"Turnvista.mtb"_s,
        u"TV_ID Integer; FundRaisingName TimeFrame String(20); TotalAtTime IncrementAtTime Integer"_s);
    all << Table(
        T::ComitiesCalendar, u"FDMemTableComitiesCalendar"_s, u"Comities"_s, u"COMITIES"_s, u"Comities.mtb"_s,
        u"ComitiesID Integer; ClubSeasonName ComitiesName String(250); ComitiesObjective String(500);"
        " ComitiesResponsable String(250); ComitiesType CalID Integer; CalTitle String(250); CalDate Date;"
        " ComitiesEmailType String(20); ComitiesEmail String(500); ComitiesNbMember ComitiesOrder Integer;"
        " TimeStamp DateTime"_s);
    // With no server table, apply name or cache file, nothing but this declaration describes the
    // structure of the table. It is also the only entry with Filtered set.
    all << Table(T::MesBilletsTemp, u"FDMemTableMesBilletsTemp"_s, QString(), QString(), QString(),
                 MesBilletsTempFields);
    all.last().Filtered = true;
    all << Table(
        T::InvalidEntry, u"FDMemTableInvalidEntry"_s, u"InvalidEntry"_s, QString(), u"InvalidEntry.mtb"_s,
        u"IE_ID Integer; FundRaisingName String(20); BilletNo IECause Integer; IECauseDesc String(20);"
        " SuccAttemptDoorID Integer; SuccAttemptDoorTime Time; PreviousDoorID Integer;"
        " PreviousDoorTime Time"_s);
    all << Table(T::AttendanceSheetList, u"FDMemTableAttendanceSheetList"_s, u"AttendanceSheetList"_s,
                 u"ATTENDANCESHEETLIST"_s, u"AttendanceSheetList.mtb"_s,
                 u"PLID Integer; PLCalID String(20); PLCalName String(250); PLMemberID String(20)"_s);
    all << Table(
        T::Prospect, u"FDMemTableProspect"_s, u"Prospect"_s, u"PROSPECT"_s, u"Prospect.mtb"_s,
        u"ProspectID AutoInc; MemberID Integer; ProsFirstName ProsLastName String(100);"
        " ProsFullName String(20); ProsType Integer;"
        " ProsEnterprise ProsAddress ProsCity ProsPostalCode ProsTel ProsEmail ProsNotes String(20);"
        " ProsContacted ProsUninterested ProsBuyed Boolean; TimeStamp DateTime; ProsSponsored Boolean"_s);
    all << Table(T::ProspectEvent, u"FDMemTableProspectEvent"_s, u"ProspectEvent"_s, u"PROSPECTEVENT"_s,
                 u"ProspectEvent.mtb"_s,
                 u"ProspectEventID ProspectID MemberID Integer; ProsEveDate Date; ProsEveText String(150);"
                 " TimeStamp DateTime"_s);
    all << Table(
        T::Sponsor, u"FDMemTableSponsor"_s, u"Sponsorship"_s, u"SPONSORSHIP"_s, u"Sponsorship.mtb"_s,
        u"SponsorID Integer; ClubSeason String(20); MemberID Integer;"
        " SponsorLastName SponsorFirstName SponsorEnterprise SponsorAddress SponsorCity SponsorPostalCode"
        " SponsorTel SponsorEmail SponsorNotes SponsorDescription String(20); SponsorDate Date;"
        " SponsorType Integer; SponsorAmountJVM SponsorAmountAvantage SponsorAmountAdmissible Float;"
        " SponsorIfAdvantage Boolean; SponsorEvaluator String(20); SponsorDatePaid DateTime;"
        " SponsorIfPaid Boolean; CharityReceiptDate Date; CharityReceiptPlace String(20);"
        " CharityReceiptIfDone Boolean; SponsorDateThanks DateTime; SponsorIfThanks Boolean;"
        " AssociatedFrID Integer; TimeStamp DateTime"_s);
    // The values follow the member order of TClubLookupDecl: name, size, key field here, looked-up
    // table, key field there, result field. A row whose AssociatedFrID is 3 shows the
    // FundRaisingName of the loaded row whose FundRaisingID is 3.
    all.last().Lookups = {
        {u"FRLabel"_s, 20, u"AssociatedFrID"_s, T::FundRaising, u"FundRaisingID"_s, u"FundRaisingName"_s}};
    all << Table(
        T::Volunteers, u"FDMemTableVolunteers"_s, u"VolunteersActions"_s, u"VOLUNTEERSACTIONS"_s,
        u"Volunteers.mtb"_s,
        u"VolunteersID Integer; ClubSeason String(50); VolunteersDate Date;"
        " VolunteersDescription String(150); VolunteersMemberID Integer full; VolunteersName String(100);"
        " VolunteersHoursQty Float; VolunteersNotes String(250); TimeStamp DateTime"_s);
    all << Table(
        T::ClubKind, u"FDMemTableClubKind"_s, QString(), QString(), QString(),
        u"ClubKindId Integer;"
        " ClubKindDescription ClubKindTag AppName VersionWIN VersionOSX VersionIOS VersionAND String(20)"_s);
    all << Table(
        T::Donation, u"FDMemTableDonation"_s, u"Donation"_s, u"DONATION"_s, u"Donation.mtb"_s,
        u"DonationID Integer; ClubSeason String(50); ApplicationTitle String(150); ApplicationAmount Float;"
        " ApplicationDate Date; ApplicationNote String(20); ApplicantName String(50);"
        " ApplicantTel String(20); ApplicantEMail String(50);"
        " ChildrenRelated YouthSportsActivityRelated HonoraryChairman Boolean; DonationStatus String(20);"
        " DecisionAmount Float; DecisionDate Date; DecisionNote String(250); TimeStamp DateTime"_s);
    // Calculated fields use the same notation and parser as declared ones, but are kept in their
    // own list, so code that goes through Fields does not meet StatusLabel.
    all.last().Calculated = TClubTables::ParseFields(u"StatusLabel String(20)"_s);
    // The fields are written out here and are fewer than those of FundRaisingFields, without the
    // totals and the "full" fields for instance. A change to that text does not reach this entry.
    all << Table(T::FundRaisingClone, u"FDMemTableFundRaising_clone"_s, QString(), QString(), QString(),
                 u"FundRaisingID Integer; FundRaisingName ActivityPlace String(20);"
                 " ActivityDate BeginDate EndDate Date; TicketQuantity TicketPrize Integer;"
                 " FundRaisingType Notes String(20); Active Integer; TicketPrizeWoTaxes Single"_s);
    // Shares the server table and the field text of Members, with a separate cache file so that
    // the two saved lists do not overwrite each other. PrenomConjointe gets 100 characters here.
    all << Table(T::MembersAll, u"FDMemTableMembersAll"_s, u"Members"_s, QString(), u"MembersAll.mtb"_s,
                 MembersFields.arg(100));
    all << Table(
        T::EventType, u"FDMemTableEventType"_s, u"EventType"_s, u"EVENTTYPE"_s, u"EventType.mtb"_s,
        u"EventTypeID Integer; EventTypeName String(50); EventTypeColor Integer; EventTypeIcon Blob;"
        " IsAccountable IsBuyoutable Boolean; Notes String(250); EtWeight Integer; Displayed Boolean;"
        " Timestamp DateTime"_s);
    // Takes CalendarFields as it stands, whereas Calendar and CalendarTemp add MoisGroupe to it.
    all << Table(T::CalEventTypeNoMoreUsed, u"FDMemTableCalEventType_noMoreUsed"_s, QString(), QString(),
                 QString(), CalendarFields);
    all << Table(T::CalendarTemp, u"FDMemTableCalendarTemp"_s, QString(), QString(), QString(),
                 CalendarFields + MoisGroupe);

    // Def indexes the list by enum value, so position and Id must agree. If Roles (4) and
    // DrawLotsPrizes (5) were swapped, i = 4 would meet Id 5 and throw here, instead of Def later
    // returning the wrong table. A new enum value needs its entry at the same position.
    for (int i = 0; i < all.size(); ++i) {
        if (int(all[i].Id) != i)
            throw std::logic_error("Le registre des tables du club n'est pas dans l'ordre");
    }
    return all;
}

// Translates the type word of a group and gives nullopt for an unknown one, leaving the error
// message to ParseFields, which knows the whole group. The words are case-sensitive: "integer" is
// refused.
std::optional<TFieldType> TypeOf(const QString &aWord, int &aSize)
{
    static const QHash<QString, TFieldType> types{
        {u"Integer"_s, TFieldType::Integer},   {u"AutoInc"_s, TFieldType::AutoInc},
        {u"LongWord"_s, TFieldType::LongWord}, {u"Boolean"_s, TFieldType::Boolean},
        {u"Single"_s, TFieldType::Single},     {u"Float"_s, TFieldType::Float},
        {u"Date"_s, TFieldType::Date},         {u"Time"_s, TFieldType::Time},
        {u"DateTime"_s, TFieldType::DateTime}, {u"Memo"_s, TFieldType::Memo},
        {u"Blob"_s, TFieldType::Blob}};
    // Anchored at both ends, so the whole word must have this form: String(50) gives the size 50,
    // while a bare String or String() does not match, is not in the table either, and is refused.
    static const QRegularExpression sized(u"^String\\((\\d+)\\)$"_s);
    // Reset first, so that types without a length report 0 whatever the caller passed in.
    aSize = 0;
    const auto match = sized.match(aWord);
    if (match.hasMatch()) {
        aSize = match.captured(1).toInt();
        return TFieldType::String;
    }
    const auto it = types.constFind(aWord);
    if (it == types.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace

// Each group reads as one or more names, then a type, then optional flags. "Vendu Annule Boolean"
// gives two Boolean fields, and "CalID Integer required" gives one with Required set. Fields keep
// the order of the text. Duplicate names are not checked.
QList<TClubFieldDecl> TClubTables::ParseFields(const QString &aText)
{
    QList<TClubFieldDecl> fields;
    // Only truly empty parts are skipped, so a trailing semicolon is harmless; a part made of
    // spaces alone is kept, has no words and throws below.
    const QStringList groups = aText.split(u';', Qt::SkipEmptyParts);
    for (const QString &group : groups) {
        QStringList words = group.split(u' ', Qt::SkipEmptyParts);
        bool required = false;
        bool fullOnly = false;
        // Flags are taken off the end until the type word is last, so they may come in either
        // order. This must happen before the type is read, otherwise "full" would be taken for the
        // type.
        while (!words.isEmpty() && (words.last() == u"required"_s || words.last() == u"full"_s)) {
            (words.last() == u"required"_s ? required : fullOnly) = true;
            words.removeLast();
        }
        int size = 0;
        // Two words are the minimum, a name and a type. A lone "Integer" is refused here;
        // otherwise it would declare no field and pass unnoticed.
        const std::optional<TFieldType> type = words.size() >= 2 ? TypeOf(words.last(), size) : std::nullopt;
        if (!type)
            throw std::logic_error(
                QString(u"Groupe de champs mal formé : "_s + group.trimmed()).toStdString());
        words.removeLast();
        // Only names are left once the type word is gone. as_const keeps the loop from detaching
        // the list.
        for (const QString &name : std::as_const(words))
            fields.append({name, *type, size, required, fullOnly});
    }
    return fields;
}

const QList<TClubTableDef> &TClubTables::All()
{
    // Built on the first call, and C++ guarantees that only one thread does it. If MakeRegistry
    // throws, the list stays uninitialised and the next call tries again. The field texts above
    // are themselves initialised at program start, so All must not be called from a static
    // initialiser in another source file, which could run before them.
    static const QList<TClubTableDef> all = MakeRegistry();
    return all;
}

const TClubTableDef &TClubTables::Def(TClubTable aTable)
{
    // A direct index, valid because MakeRegistry has checked the order. The reference stays good
    // for the life of the program, since the list is static and constant.
    return All().at(int(aTable));
}

const TClubTableDef *TClubTables::Find(const QString &aName)
{
    // Compares the component name, such as FDMemTableRoles, not the server table or cache name,
    // and ignores case. An unknown name gives a null pointer rather than an exception, so the
    // caller must test the result.
    for (const TClubTableDef &def : All()) {
        if (def.Name.compare(aName, Qt::CaseInsensitive) == 0)
            return &def;
    }
    return nullptr;
}
