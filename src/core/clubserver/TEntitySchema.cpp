/*
 * Holds the club database's entity model in code: each table with its columns, key and key
 * generator, plus one record that is not a table. Declared() lists the door program's full set,
 * Build() hands that out as it is or passes it through ForLite() for the lighter build, and
 * Classes() keeps both results in statics. The lookups scan the list of the asked profile without
 * regard to case and answer pointers or references into it, valid until the program ends. OLSale()
 * stands outside both lists, so no lookup finds it.
 */
#include "core/clubserver/TEntitySchema.h"

#include "platform/Exception.h"

using namespace Qt::StringLiterals;

namespace {

// Common base of the typed helpers below. Name and Property start out equal; a declaration that
// needs another property name replaces it afterwards, as DistributionList does with To_ for the
// column To and Type_ for Type.
TEntityColumn Column(const QString &aName, TEntityType aType, int aLength = 0)
{
    // Members not set here keep the defaults of TEntityColumn. The key marks come later from
    // Entity(), the backing field from Backed(), and the door-only mark, the lighter build's
    // length and the precision from calls chained in the declarations.
    TEntityColumn Result;
    Result.Name = aName;
    Result.Property = aName;
    Result.Type = aType;
    Result.Length = aLength;
    // The lazy mark follows from the type alone, so ClubLogo, imgChef and PhotoOfficielle get it
    // without saying so in their declarations. TClubEntitySet::LoadBlob() is the call that fetches
    // such a value when it is wanted.
    Result.bLazy = aType == TEntityType::Blob;
    return Result;
}

TEntityColumn Int(const QString &aName)
{
    return Column(aName, TEntityType::Integer);
}

// The one typed helper that takes a length. Leaving it out gives 0, which stands for no declared
// length: TalonRemis has 0 while TableTag has 50.
TEntityColumn Text(const QString &aName, int aLength = 0)
{
    return Column(aName, TEntityType::Text, aLength);
}

// Sets no precision. The two colour columns, ElectronicTicketIntColor and EventTypeColor, are
// numbers without decimals and chain WithPrecision(10, 0) after this call; the amounts and rates
// do not.
TEntityColumn Dbl(const QString &aName)
{
    return Column(aName, TEntityType::Double);
}

// Days and times of day share this one type: DateNaissance and DoorTime are both declared through
// it, so a column's type does not tell which part of the value matters.
TEntityColumn Date(const QString &aName)
{
    return Column(aName, TEntityType::DateTime);
}

TEntityColumn Blob(const QString &aName)
{
    return Column(aName, TEntityType::Blob);
}

// Used by OLSale() alone. The flags of the tables are declared as Int or Text instead, for example
// Vendu as Int and BilletPaye as Text, so a filter on such a column has to compare with a number
// or a text and not with true.
TEntityColumn Bool(const QString &aName)
{
    return Column(aName, TEntityType::Boolean);
}

// Takes the column by value, changes that copy and returns it, which lets it wrap a temporary
// straight from Int(), Text() and the others. Name and Property stay as they were: SmID remains
// SmID and gains the backing field FSMID. The field name must be given because it does not follow
// from the column name, as OLSUse with FOLSU shows.
TEntityColumn Backed(TEntityColumn aColumn, const QString &aField)
{
    aColumn.BackingField = aField;
    return aColumn;
}

// The class "T" + table. The key column is required; bKeyByDatabase marks the identity
// keys that inserts and updates leave out.
TEntityClass Entity(const QString &aTable, const QString &aKey, TEntityGenerator aGenerator,
                    bool bKeyByDatabase, bool bDoorOnly, QList<TEntityColumn> aColumns)
{
    // Marks the key among the columns. The comparison is exact and case-sensitive, unlike the
    // lookups further down, so aKey must be spelled just like its column; with another spelling no
    // column would be marked and nothing would report it. The list came in by value, so the marks
    // do not reach the caller's list.
    for (TEntityColumn &Each : aColumns) {
        if (Each.Name == aKey) {
            Each.bKey = true;
            Each.bRequired = true;
            // These two follow bKeyByDatabase and not aGenerator, which is passed on separately.
            // For Billets the flag is true and BilletID is held out of inserts and updates; for
            // Members it is false, and MemberID goes out like the other columns.
            Each.bNoInsert = bKeyByDatabase;
            Each.bNoUpdate = bKeyByDatabase;
        }
    }
    // The class name is made from the table name, so Members becomes TMembers and VersionInfo
    // becomes TVersionInfo. The service contracts name their results by these class names, so
    // renaming a table here also changes the name they have to match.
    return TEntityClass(u"T"_s + aTable, aTable, aKey, aGenerator, aColumns, bDoorOnly);
}

// The door program's declarations, in registration order (the club tables, then the
// table of released versions).
QList<TEntityClass> Declared()
{
    // In each Entity() call the first bare boolean says that the database produces the key, the
    // second that the whole class is door program only; EventType alone sets the second. A column
    // is held back from the lighter build with DoorOnly(). Calendar does so with EventTypeID, so
    // that build has no column pointing to the table it lacks. WithLiteLength() gives a column
    // another length there. The order of the entries is the order in which Classes() and
    // ClassNames() answer them.
    return {
        Entity(u"AttendanceConfirmation"_s, u"AttConfID"_s, TEntityGenerator::None, false, false,
               {Int(u"AttConfID"_s), Int(u"AttConfCalID"_s), Text(u"AttConfCalName"_s),
                Int(u"AttConfMemberID"_s), Text(u"AttConfMemberName"_s), Int(u"AttConfWillPresent"_s),
                Int(u"AttConfWillEscorted"_s), Text(u"AttConfNoteToComity"_s), Text(u"AttConfAbsRaison"_s),
                Date(u"AttConfDateAnswered"_s)}),
        Entity(u"AttendanceSheetList"_s, u"PLID"_s, TEntityGenerator::None, false, false,
               {Int(u"PLID"_s), Int(u"PLCalID"_s), Text(u"PLCalName"_s), Int(u"PLMemberID"_s)}),
        Entity(u"Billets"_s, u"BilletID"_s, TEntityGenerator::IdentityOrSequence, true, false,
               {Int(u"BilletID"_s),
                Int(u"Vendu"_s),
                Date(u"VenduDate"_s),
                Int(u"Annule"_s),
                Date(u"AnnuleDate"_s),
                Text(u"FundRaisingName"_s, 50),
                Int(u"BilletNo"_s),
                Int(u"MemberID"_s),
                Text(u"Vendeur"_s, 50),
                Text(u"AcheteurNomComplet"_s, 75),
                Text(u"AcheteurCompagnie"_s, 50),
                Text(u"AcheteurTel"_s, 30),
                Text(u"AcheteurCouriel"_s, 50),
                Text(u"AcheteurAdresse"_s, 100),
                Text(u"AcheteurVilleProv"_s, 50),
                Text(u"AcheteurCodePostal"_s, 7).WithLiteLength(12),
                Text(u"TalonRemis"_s),
                Date(u"TalonRemisDate"_s),
                Text(u"PaiementRecu"_s),
                Text(u"PaiementRecuNote"_s, 150),
                Text(u"BilletPaye"_s),
                Date(u"BilletPayeDate"_s),
                Text(u"TableTag"_s, 50),
                Int(u"DoorID"_s),
                Date(u"DoorTime"_s),
                Dbl(u"PrixAvecTx"_s),
                Dbl(u"PrixSansTx"_s),
                Text(u"ThanksLtr"_s),
                Date(u"ThanksLtrDate"_s),
                Text(u"IsWebSale"_s),
                Text(u"InvoiceGen"_s),
                Date(u"InvoiceGenDate"_s),
                Text(u"TicketGen"_s),
                Date(u"TicketGenDate"_s),
                Text(u"InvoiceSend"_s),
                Date(u"InvoiceSendDate"_s),
                Text(u"TicketSend"_s),
                Date(u"TicketSendDate"_s),
                Date(u"TimeStamp"_s)}),
        Entity(u"Calendar"_s, u"CalID"_s, TEntityGenerator::None, false, false,
               {Int(u"CalID"_s), Text(u"ClubSeason"_s, 25), Date(u"CalDate"_s), Text(u"CalFrom"_s, 25),
                Text(u"CalTo"_s, 25), Text(u"CalTitle"_s, 100), Text(u"CalMemo"_s, 250),
                Text(u"CalWhere"_s, 100), Int(u"EventTypeID"_s).DoorOnly(), Text(u"CalType"_s, 150),
                Int(u"CalIfMixte"_s), Text(u"CalAttendees"_s, 250), Int(u"CalReminderHrs"_s),
                Date(u"TimeStamp"_s)}),
        Entity(u"ClubInfos"_s, u"InfoID"_s, TEntityGenerator::None, false, false,
               {Int(u"InfoID"_s),
                Text(u"ClubAddress"_s, 250),
                Text(u"ClubMemo"_s, 500),
                Text(u"ClubCharteredDate"_s, 50),
                Text(u"ClubName"_s, 75),
                Text(u"ClubStreetAdr"_s, 100),
                Text(u"ClubCity"_s, 50),
                Text(u"ClubStateProv"_s, 50),
                Text(u"ClubPostalCode"_s, 50),
                Text(u"WebSite"_s, 75),
                Text(u"InvoiceHeaderAddress"_s),
                Text(u"InvoiceReturnAddress"_s),
                Text(u"InvoiceMemo1"_s, 5000),
                Text(u"InvoiceMemo2"_s, 250),
                Text(u"InvoiceSlogan"_s, 75),
                Text(u"InvoiceTaxable"_s),
                Text(u"InvoiceTx1Name"_s, 50),
                Text(u"InvoiceTx2Name"_s, 50),
                Text(u"InvoiceTx3Name"_s, 50),
                Text(u"InvoiceTx1No"_s, 50),
                Text(u"InvoiceTx2No"_s, 50),
                Text(u"InvoiceTx3No"_s, 50),
                Dbl(u"InvoiceTx1Taux"_s),
                Dbl(u"InvoiceTx2Taux"_s),
                Dbl(u"InvoiceTx3Taux"_s),
                Text(u"AccountNo"_s, 50),
                Text(u"Institution"_s, 50),
                Text(u"NoOrganismeCaritatif"_s, 100),
                Text(u"SolicTitle"_s, 50),
                Text(u"SolicCorpse"_s, 2000),
                Text(u"SolicSign"_s, 150),
                Text(u"PromiseTitle"_s, 50),
                Text(u"PromiseCorpse"_s, 1000),
                Text(u"PromiseSign"_s, 500),
                Text(u"ClubSlogan"_s, 100),
                Text(u"ThanksTitle"_s, 50),
                Text(u"ThanksCorpse"_s, 1000),
                Text(u"ThanksSign"_s, 500),
                Blob(u"ClubLogo"_s),
                Text(u"ElectronicTicketUse"_s),
                Blob(u"ElectronicTicketImg"_s),
                Blob(u"ElectronicTicketImgBottom"_s),
                Text(u"ElectronicTicketListMember"_s),
                Text(u"ElectronicPaymentUse"_s),
                Text(u"ElectronicPaymentDynParams"_s),
                Text(u"ElectronicPaymentURL"_s, 150),
                Text(u"ElectronicPayment_PK"_s, 150),
                Text(u"ElectronicPayment_SK"_s, 150),
                Text(u"ElectronicPaymantCurrency"_s, 50),
                Dbl(u"ElectronicTicketIntColor"_s).WithPrecision(10, 0),
                Text(u"OnlineSalesUse"_s),
                Int(u"OnlineSalesDefaultSaleman"_s),
                Text(u"OnlineSalesAllowReassign"_s),
                Text(u"OnlineSalesUseDefaultBaseURL"_s),
                Text(u"OnlineSalesBaseURLCustom"_s, 150),
                Text(u"IsSendTicketAuto"_s).DoorOnly(),
                Text(u"IsSendTicketAutoFull"_s).DoorOnly(),
                Int(u"MandatoryEventsPoints"_s).DoorOnly(),
                Int(u"BuybackEventsPoints"_s).DoorOnly(),
                Int(u"FRSalesPoints"_s).DoorOnly(),
                Int(u"VolunteerActionsPoints"_s).DoorOnly(),
                Text(u"IsThresholdLimitActive"_s).DoorOnly(),
                Int(u"OrangeZoneThresholdLimit"_s).DoorOnly(),
                Int(u"RedZoneThresholdLimit"_s).DoorOnly(),
                Date(u"TimeStamp"_s)}),
        Entity(u"ClubSeasonList"_s, u"ClubSeasonID"_s, TEntityGenerator::None, false, false,
               {Int(u"ClubSeasonID"_s), Text(u"ClubSeasonName"_s, 250), Date(u"BeginDate"_s),
                Date(u"EndDate"_s), Text(u"Active"_s)}),
        Entity(u"Comities"_s, u"ComitiesID"_s, TEntityGenerator::None, false, false,
               {Int(u"ComitiesID"_s), Text(u"ClubSeasonName"_s), Text(u"ComitiesName"_s),
                Text(u"ComitiesObjective"_s), Text(u"ComitiesResponsable"_s), Int(u"ComitiesType"_s),
                Int(u"CalID"_s), Text(u"ComitiesEmailType"_s), Text(u"ComitiesEmail"_s),
                Int(u"ComitiesNbMember"_s), Int(u"ComitiesOrder"_s), Date(u"TimeStamp"_s)}),
        Entity(u"ComitiesMembers"_s, u"ComitiesMemberID"_s, TEntityGenerator::None, false, false,
               {Int(u"ComitiesMemberID"_s), Int(u"ComitiesID"_s), Text(u"ComitiesName"_s), Int(u"MemberID"_s),
                Text(u"NomComplet"_s), Text(u"Responsable"_s), Blob(u"imgChef"_s), Date(u"TimeStamp"_s)}),
        Entity(u"Deposit"_s, u"DepositID"_s, TEntityGenerator::None, false, false,
               {Int(u"DepositID"_s), Text(u"FundRaisingName"_s, 50), Date(u"Date"_s), Int(u"Argent"_s),
                Int(u"Check"_s), Int(u"TPV"_s), Int(u"Direct"_s), Int(u"Paypal"_s), Int(u"Autres"_s),
                Int(u"Total"_s), Text(u"Notes"_s, 200)}),
        Entity(u"DistributionList"_s, u"DistID"_s, TEntityGenerator::None, false, false,
               {Int(u"DistID"_s), Date(u"DateDist"_s), Text(u"FundRaisingName"_s, 50), Int(u"MemberID"_s),
                Text(u"Vendeur"_s, 50), Int(u"From"_s), Int(u"To"_s).WithProperty(u"To_"_s),
                Text(u"Type"_s, 100).WithProperty(u"Type_"_s), Text(u"Notes"_s, 500), Date(u"TimeStamp"_s)}),
        Entity(u"Donation"_s, u"DonationID"_s, TEntityGenerator::None, false, false,
               {Int(u"DonationID"_s), Text(u"ClubSeason"_s, 50), Text(u"ApplicationTitle"_s, 150),
                Dbl(u"ApplicationAmount"_s), Date(u"ApplicationDate"_s), Text(u"ApplicationNote"_s, 250),
                Text(u"ApplicantName"_s, 50), Text(u"ApplicantTel"_s, 20), Text(u"ApplicantEMail"_s, 50),
                Text(u"ChildrenRelated"_s), Text(u"YouthSportsActivityRelated"_s),
                Text(u"HonoraryChairman"_s), Text(u"DonationStatus"_s), Dbl(u"DecisionAmount"_s),
                Date(u"DecisionDate"_s), Text(u"DecisionNote"_s, 250), Date(u"TimeStamp"_s)}),
        Entity(u"DrawLotsPrizes"_s, u"PrizeID"_s, TEntityGenerator::None, false, false,
               {Int(u"PrizeID"_s), Text(u"FundRaisingName"_s, 50), Int(u"PrizeNo"_s),
                Text(u"DisplayedText"_s, 255), Int(u"Value"_s), Text(u"Notes"_s, 500),
                Int(u"WinnerBilletID"_s)}),
        Entity(u"Turnvista"_s, u"TV_ID"_s, TEntityGenerator::None, false, false,
               {Int(u"TV_ID"_s), Text(u"FundRaisingName"_s, 50), Text(u"TimeFrame"_s, 10),
                Int(u"TotalAtTime"_s), Int(u"IncrementAtTime"_s)}),
        Entity(u"FundraisingList"_s, u"FundRaisingID"_s, TEntityGenerator::None, false, false,
               {Int(u"FundRaisingID"_s),
                Text(u"FundRaisingName"_s, 250),
                Date(u"BeginDate"_s),
                Date(u"EndDate"_s),
                Date(u"EndTime"_s).DoorOnly(),
                Date(u"ActivityDate"_s),
                Date(u"EventStartTime"_s).DoorOnly(),
                Int(u"TicketPrize"_s),
                Dbl(u"TicketPrizeWoTaxes"_s),
                Int(u"TicketQuantity"_s),
                Text(u"ActivityPlace"_s, 50),
                Text(u"FundRaisingType"_s, 250),
                Text(u"Notes"_s, 500),
                Int(u"Active"_s),
                Text(u"Memo"_s, 500),
                Text(u"LicenceNumber"_s, 50).DoorOnly(),
                Int(u"ChairPerson"_s),
                Int(u"DistribuedQty"_s),
                Int(u"SaledQty"_s),
                Int(u"PaidQty"_s),
                Dbl(u"SaledAmount"_s),
                Dbl(u"PaidAmount"_s),
                Dbl(u"SaledAmountWoTx"_s),
                Dbl(u"PubAmount"_s),
                Int(u"Presence"_s)}),
        Entity(u"InvalidEntry"_s, u"IE_ID"_s, TEntityGenerator::IdentityOrSequence, false, false,
               {Int(u"IE_ID"_s), Text(u"FundRaisingName"_s, 50), Int(u"BilletNo"_s), Int(u"IECause"_s),
                Text(u"IECauseDesc"_s, 50), Int(u"SuccAttemptDoorID"_s), Date(u"SuccAttemptDoorTime"_s),
                Int(u"PreviousDoorID"_s), Date(u"PreviousDoorTime"_s)}),
        Entity(u"Members"_s, u"MemberID"_s, TEntityGenerator::None, false, false,
               {Int(u"MemberID"_s),
                Int(u"Actif"_s),
                Text(u"NomComplet"_s, 50),
                Text(u"Cellulaire"_s, 20),
                Text(u"Couriel"_s, 100),
                Text(u"Employeur"_s, 150),
                Text(u"TitleProf"_s, 150),
                Text(u"Adresse"_s, 150),
                Text(u"VilleProv"_s, 150),
                Text(u"CodePostal"_s, 7),
                Text(u"TelephoneBureau"_s, 20),
                Text(u"LienProf"_s, 100),
                Text(u"TelephoneMaison"_s, 20),
                Text(u"AdressePerso"_s, 150),
                Text(u"VilleProvPerso"_s, 150),
                Text(u"CodePostalPerso"_s, 7),
                Text(u"LienPerso"_s, 100),
                Date(u"DateNaissance"_s),
                Text(u"PrenomConjointe"_s, 100),
                Int(u"NbEnfant"_s),
                Text(u"IntroYear"_s, 10),
                Date(u"IntroFullDate"_s),
                Text(u"Parain"_s, 50),
                Text(u"Mentions"_s, 1500),
                Text(u"Description"_s, 5000),
                Blob(u"PhotoFaceIcon"_s),
                Blob(u"PhotoOfficielle"_s),
                Text(u"OutputDirectory"_s, 250),
                Text(u"OptAdrPersoVSPro"_s),
                Text(u"IfIncludeCieName"_s),
                Text(u"Password"_s, 50),
                Int(u"RoleID"_s),
                Text(u"NeedRefreshBillets"_s),
                Text(u"AutoUpDLVersion"_s, 50),
                Date(u"TimeStamp"_s)}),
        Entity(u"PaymentReception"_s, u"PaimentReceptionID"_s, TEntityGenerator::IdentityOrSequence, true,
               false,
               {Int(u"PaimentReceptionID"_s), Text(u"FundRaisingName"_s, 50), Date(u"PaimentDate"_s),
                Int(u"MemberID"_s), Text(u"Vendeur"_s, 50), Int(u"AmountCash"_s), Int(u"AmountCheck"_s),
                Int(u"AmountTPV"_s), Int(u"AmountDirect"_s), Int(u"AmountPaypal"_s), Int(u"AmountAutres"_s),
                Int(u"AmountTotal"_s), Text(u"Notes"_s, 200), Text(u"TicketsPaid"_s, 500),
                Text(u"PaymentDeposit"_s), Date(u"PaymentDepositDate"_s)}),
        Entity(u"Prospect"_s, u"ProspectID"_s, TEntityGenerator::None, false, false,
               {Int(u"ProspectID"_s), Int(u"MemberID"_s), Text(u"ProsFirstName"_s, 100),
                Text(u"ProsLastName"_s, 100), Text(u"ProsFullName"_s, 100), Int(u"ProsType"_s),
                Text(u"ProsEnterprise"_s, 150), Text(u"ProsAddress"_s, 150), Text(u"ProsCity"_s, 150),
                Text(u"ProsPostalCode"_s, 12), Text(u"ProsTel"_s, 100), Text(u"ProsEmail"_s, 100),
                Text(u"ProsNotes"_s, 200), Text(u"ProsContacted"_s), Text(u"ProsUninterested"_s),
                Text(u"ProsBuyed"_s), Text(u"ProsSponsored"_s), Date(u"TimeStamp"_s)}),
        Entity(u"ProspectEvent"_s, u"ProspectEventID"_s, TEntityGenerator::None, false, false,
               {Int(u"ProspectEventID"_s), Int(u"ProspectID"_s), Int(u"MemberID"_s), Date(u"ProsEveDate"_s),
                Text(u"ProsEveText"_s, 150), Date(u"TimeStamp"_s)}),
        Entity(u"Roles"_s, u"RoleID"_s, TEntityGenerator::None, false, false,
               {Int(u"RoleID"_s), Text(u"RoleName"_s, 50), Text(u"RoleDescription"_s, 150),
                Date(u"TimeStamp"_s)}),
        Entity(u"Settings"_s, u"Id"_s, TEntityGenerator::None, false, false,
               {Int(u"Id"_s), Text(u"CurrentClubSeason"_s, 25), Text(u"CurrentFundRaising"_s, 50),
                Date(u"GeneralTS"_s), Text(u"DBVersion"_s, 25)}),
        Entity(u"Sponsorship"_s, u"SponsorID"_s, TEntityGenerator::None, false, false,
               {Int(u"SponsorID"_s),
                Text(u"ClubSeason"_s, 50),
                Int(u"MemberID"_s),
                Text(u"SponsorLastName"_s, 100),
                Text(u"SponsorFirstName"_s, 100),
                Text(u"SponsorEnterprise"_s, 150),
                Text(u"SponsorAddress"_s, 150),
                Text(u"SponsorCity"_s, 150),
                Text(u"SponsorPostalCode"_s, 150),
                Text(u"SponsorTel"_s, 50),
                Text(u"SponsorEmail"_s, 100),
                Text(u"SponsorNotes"_s, 200),
                Text(u"SponsorDescription"_s, 150),
                Date(u"SponsorDate"_s),
                Int(u"SponsorType"_s),
                Dbl(u"SponsorAmountJVM"_s),
                Dbl(u"SponsorAmountAdvantage"_s),
                Dbl(u"SponsorAmountAdmissible"_s),
                Text(u"SponsorIfAdvantage"_s),
                Text(u"SponsorEvaluator"_s, 200),
                Date(u"SponsorDatePaid"_s),
                Text(u"SponsorIfPaid"_s),
                Date(u"CharityReceiptDate"_s),
                Text(u"CharityReceiptPlace"_s, 150),
                Text(u"CharityReceiptIfDone"_s),
                Date(u"SponsorDateThanks"_s),
                Text(u"SponsorIfThanks"_s),
                Int(u"AssociatedFrID"_s),
                Date(u"TimeStamp"_s)}),
        Entity(u"StubReception"_s, u"StubID"_s, TEntityGenerator::None, false, false,
               {Int(u"StubID"_s), Text(u"FundRaisingName"_s, 50), Date(u"DateStub"_s), Int(u"MemberID"_s),
                Text(u"Vendeur"_s, 50), Int(u"StubQuantity"_s), Text(u"Stub"_s, 500), Text(u"Notes"_s, 200)}),
        Entity(u"VolunteersActions"_s, u"VolunteersID"_s, TEntityGenerator::None, false, false,
               {Int(u"VolunteersID"_s), Text(u"ClubSeason"_s, 50), Date(u"VolunteersDate"_s),
                Text(u"VolunteersDescription"_s, 150), Int(u"VolunteersMemberID"_s).DoorOnly(),
                Text(u"VolunteersName"_s, 100), Dbl(u"VolunteersHoursQty"_s), Text(u"VolunteersNotes"_s, 250),
                Date(u"TimeStamp"_s)}),
        Entity(u"EventType"_s, u"EventTypeID"_s, TEntityGenerator::IdentityOrSequence, true, true,
               {Int(u"EventTypeID"_s), Text(u"EventTypeName"_s, 50),
                Dbl(u"EventTypeColor"_s).WithPrecision(10, 0), Text(u"IsAccountable"_s),
                Text(u"IsBuyoutable"_s), Text(u"Notes"_s, 250), Int(u"EtWeight"_s), Text(u"Displayed"_s),
                Date(u"Timestamp"_s)}),
        Entity(u"VersionInfo"_s, u"ClubKindId"_s, TEntityGenerator::IdentityOrSequence, true, false,
               {Int(u"ClubKindId"_s), Text(u"AppName"_s, 100), Text(u"VersionWIN"_s, 25),
                Text(u"VersionOSX"_s, 25), Text(u"VersionIOS"_s, 25), Text(u"VersionAND"_s, 25)}),

    };
}

// The lighter build: no door-only class or column, its own lengths, and every key
// produced by the database.
TEntityClass ForLite(const TEntityClass &aClass)
{
    // The columns are gathered in a new list, since aClass is const and belongs to the full set.
    QList<TEntityColumn> Columns;
    // Each is a copy, so the changes below to length and key marks stay out of the class being
    // read.
    for (TEntityColumn Each : aClass.Columns()) {
        // VolunteersActions, for example, loses VolunteersMemberID here and keeps VolunteersName.
        // A key column must not carry the door-only mark: it would be dropped while the class
        // built below still named it as its key.
        if (Each.bDoorOnly)
            continue;
        // A LiteLength of 0 means the length is the same in both builds. AcheteurCodePostal is
        // declared with 7 and a LiteLength of 12, so it leaves here with 12; TableTag has none and
        // keeps its 50.
        if (Each.LiteLength > 0)
            Each.Length = Each.LiteLength;
        // Overrides what Entity() decided from bKeyByDatabase. MemberID is sent on inserts in the
        // door program but held out of inserts and updates here. bRequired needs no change, as
        // Entity() has already set it on the key.
        if (Each.bKey) {
            Each.bNoInsert = true;
            Each.bNoUpdate = true;
        }
        Columns.append(Each);
    }
    // The declared generator is replaced to go with the key marks above: Members comes in with
    // None and leaves with IdentityOrSequence. Class, table and key names are carried over
    // unchanged, so both builds speak of the same tables. The last argument clears the door-only
    // mark, which is right only because Build() passes in no door-only class.
    return TEntityClass(aClass.ClassName(), aClass.Table(), aClass.Key(),
                        TEntityGenerator::IdentityOrSequence, Columns, false);
}

// Makes the class list of one profile. The order of Declared() is kept in both cases, and the
// result is a list of its own, because Declared() builds new classes at each call.
QList<TEntityClass> Build(TBuildProfile aProfile)
{
    const QList<TEntityClass> Full = Declared();
    if (aProfile == TBuildProfile::Full)
        return Full;
    QList<TEntityClass> Lite;
    for (const TEntityClass &Each : Full) {
        // The test has to come before ForLite(), whose result is no longer marked as door only. As
        // declared, EventType is the one class dropped here, so the lighter list is one entry
        // shorter than the full one.
        if (!Each.DoorOnly())
            Lite.append(ForLite(Each));
    }
    return Lite;
}

} // namespace

const QList<TEntityClass> &TEntitySchema::Classes(TBuildProfile aProfile)
{
    // Both lists are built on the first call, whichever profile is asked for, and are const from
    // then on. The pointers that the lookups answer, and the one TClubEntitySet keeps, depend on
    // these being statics: a list built for each call would leave them dangling. C++ initialises a
    // local static once even if several threads get here together, and later calls only read.
    static const QList<TEntityClass> Full = Build(TBuildProfile::Full);
    static const QList<TEntityClass> Lite = Build(TBuildProfile::Lite);
    // A profile other than Full gets the lighter list.
    return aProfile == TBuildProfile::Full ? Full : Lite;
}

// Scans the list from the start and stops at the first match; nullptr means that the profile has
// no such class. "tmembers" finds TMembers in both profiles, while "TEventType" is found in Full
// and gives nullptr in Lite. Callers that cannot go on without the class use Require() instead.
const TEntityClass *TEntitySchema::Find(const QString &aClassName, TBuildProfile aProfile)
{
    // Each has to be a reference, since its address is returned: with a copy the pointer would
    // refer to a variable that is gone when the loop ends.
    for (const TEntityClass &Each : Classes(aProfile)) {
        if (Each.ClassName().compare(aClassName, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// Turns the nullptr of Find() into an exception, so callers get a reference and need no check. The
// TClubEntitySet constructor relies on this and keeps the address of the result. A name can be
// right for the door program and still raise here in the lighter build, as "TEventType" does.
const TEntityClass &TEntitySchema::Require(const QString &aClassName, TBuildProfile aProfile)
{
    const TEntityClass *Class = Find(aClassName, aProfile);
    if (!Class)
        throw Exception(u"La classe d'entités %1 ne fait pas partie de ce programme."_s.arg(aClassName));
    return *Class;
}

// Works like Find() but compares the bare table name: "Members" is found, "TMembers" is not. There
// is no raising counterpart, so the caller must test for nullptr, for a table unknown to the
// profile as well as for a misspelled one.
const TEntityClass *TEntitySchema::FindTable(const QString &aTable, TBuildProfile aProfile)
{
    for (const TEntityClass &Each : Classes(aProfile)) {
        if (Each.Table().compare(aTable, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// Compares the name that EntitySet() answers, the same one TClubEntitySet passes to the REST
// client in its requests. This leads back from the name used on the server to the class, again
// with nullptr when the profile has no match.
const TEntityClass *TEntitySchema::FindEntitySet(const QString &aSet, TBuildProfile aProfile)
{
    for (const TEntityClass &Each : Classes(aProfile)) {
        if (Each.EntitySet().compare(aSet, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// Looks up the table first and then the column within it, both without regard to case and both in
// the same profile.
const TEntityColumn *TEntitySchema::FindColumn(const QString &aTable, const QString &aColumn,
                                               TBuildProfile aProfile)
{
    const TEntityClass *Class = FindTable(aTable, aProfile);
    // nullptr answers an unknown table as well as an unknown column, so a caller that must tell
    // the two apart has to ask FindTable() itself.
    if (!Class)
        return nullptr;
    for (const TEntityColumn &Each : Class->Columns()) {
        // The column name is compared, not the property: in DistributionList "To" is found and
        // "To_" is not. Columns kept for the door program are missing in the lighter build, so
        // Calendar with EventTypeID gives a column in Full and nullptr in Lite.
        if (Each.Name.compare(aColumn, Qt::CaseInsensitive) == 0)
            return &Each;
    }
    return nullptr;
}

// Describes the record that SaveTicketsAsSold takes as its body under the type name TOLSale. It is
// built directly and not through Entity(), so the class name is written out with its T and no
// column is marked as key, not even Id. The door-only mark agrees with that operation being
// FullBuild(). There is no profile argument: both builds get the same description, and since
// Classes() does not hold it, Find() and Require() do not know the name.
const TEntityClass &TEntitySchema::OLSale()
{
    // Not a table: its JSON members are the property names; no client builds one.
    static const TEntityClass Record(u"TOLSale"_s, QString(), QString(), TEntityGenerator::None,
                                     {Backed(Int(u"Id"_s), u"FId"_s),
                                      Backed(Bool(u"IsTest"_s), u"FIsTest"_s),
                                      Backed(Date(u"Issued"_s), u"FIssued"_s),
                                      Backed(Text(u"ApiVersion"_s), u"FApiVersion"_s),
                                      Backed(Text(u"SmID"_s), u"FSMID"_s),
                                      Backed(Text(u"SmName"_s), u"FSMName"_s),
                                      Backed(Text(u"ClubKind"_s), u"FClubKind"_s),
                                      Backed(Text(u"ClubKindH"_s), u"FClubKindH"_s),
                                      Backed(Text(u"ClubIdentifier"_s), u"FClubIdentifier"_s),
                                      Backed(Text(u"FullClubName"_s), u"FFullCLubName"_s),
                                      Backed(Bool(u"OLSUse"_s), u"FOLSU"_s),
                                      Backed(Int(u"DefaultSaleman"_s), u"FDSM"_s),
                                      Backed(Bool(u"AllowSMChange"_s), u"FASMC"_s),
                                      Backed(Int(u"FRID"_s), u"FFRID"_s),
                                      Backed(Text(u"FundRaising"_s), u"FFR"_s),
                                      Backed(Int(u"FRPrice"_s), u"FFRP"_s),
                                      Backed(Date(u"FRDateIn"_s), u"FFRDI"_s),
                                      Backed(Date(u"FRDateOut"_s), u"FFRDO"_s),
                                      Backed(Text(u"Bu_name"_s), u"FBNA"_s),
                                      Backed(Text(u"Bu_cie"_s), u"FBCI"_s),
                                      Backed(Text(u"Bu_address"_s), u"FBAD"_s),
                                      Backed(Text(u"Bu_city"_s), u"FBCT"_s),
                                      Backed(Text(u"Bu_postalcode"_s), u"FBPC"_s),
                                      Backed(Text(u"Bu_tel"_s), u"FBTE"_s),
                                      Backed(Text(u"Bu_email"_s), u"FBEM"_s),
                                      Backed(Text(u"IssuedLang"_s), u"FIssuedLang"_s),
                                      Backed(Int(u"Qty"_s), u"FQty"_s),
                                      Backed(Text(u"TicketLine"_s), u"FTL"_s),
                                      Backed(Text(u"FullTicketLine"_s), u"FFullTL"_s),
                                      Backed(Text(u"Amount"_s), u"FAM"_s),
                                      Backed(Bool(u"PP"_s), u"FPP"_s),
                                      Backed(Bool(u"Cancelled"_s), u"FAnnul"_s),
                                      Backed(Date(u"CancelledDate"_s), u"FAnnulDate"_s),
                                      Backed(Text(u"CancelledRaison"_s), u"FAnnulRaison"_s),
                                      Backed(Date(u"TimeStamp"_s), u"FTimeStamp"_s)},
                                     true);
    // The reference stays valid until the program ends, because Record is a static made on the
    // first call.
    return Record;
}

// Collects the names in declaration order and in their declared spelling. The list is the caller's
// own copy and may be changed freely. TEventType is absent in the lighter build, and TOLSale is
// absent in both.
QStringList TEntitySchema::ClassNames(TBuildProfile aProfile)
{
    QStringList Names;
    for (const TEntityClass &Each : Classes(aProfile))
        Names.append(Each.ClassName());
    return Names;
}
