/*
 * Fills a tenant database with fixed sample data, one row at a time through Insert. Rows refer to
 * each other by literal ids and by shared name constants, so the seeding methods fit together only
 * while their numbers and lists match, as with the seller blocks in the tickets and in the
 * distribution list. Dates are counted in days from 1 September 2025, not from today, so they are
 * the same on each run. Seed writes the tenant's rows in one transaction and then the version rows
 * in the shared database.
 */
#include "testserver/TDemoClub.h"

#include "testserver/TClubLogin.h"
#include "testserver/TColumnValues.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QDateTime>

// Settings, tickets, prizes and distribution rows point to the fund raising by this text and not
// by its id, so a row that belongs to it must use the constant.
const QString TDemoClub::FundRaising = QStringLiteral("Souper d'automne 2025");
const QString TDemoClub::ClubSeason = QStringLiteral("2025-2026");
const QString TDemoClub::MemberPassword = QStringLiteral("demo");

namespace {

// The name at position i belongs to MemberID i + 1. The first ten are the active members and the
// ticket sellers, so reordering the list changes who sold what.
const QStringList MemberNames{
    QStringLiteral("Amélie Tremblay"), QStringLiteral("Bruno Gagnon"),   QStringLiteral("Chantal Roy"),
    QStringLiteral("Denis Côté"),      QStringLiteral("Élise Bouchard"), QStringLiteral("François Gauthier"),
    QStringLiteral("Geneviève Morin"), QStringLiteral("Hugo Lavoie"),    QStringLiteral("Isabelle Fortin"),
    QStringLiteral("Jacques Gagné"),   QStringLiteral("Karine Ouellet"), QStringLiteral("Luc Pelletier")};
// Parallel to MemberNames, so both lists need the same length. The values are RoleIDs, which start
// at 0; no member here has role 0.
const QList<int> MemberRoles{1, 2, 3, 3, 4, 5, 5, 5, 5, 5, 5, 5};

// Twelve first names go with thirteen last names. As 12 and 13 share no factor, picking both by
// ticket number gives 156 different pairs before one repeats; two lists of twelve would repeat
// after 12 tickets.
const QStringList BuyerFirstNames{
    QStringLiteral("Marie"), QStringLiteral("Jean"), QStringLiteral("Sophie"),   QStringLiteral("Pierre"),
    QStringLiteral("Julie"), QStringLiteral("Marc"), QStringLiteral("Nathalie"), QStringLiteral("Éric"),
    QStringLiteral("Josée"), QStringLiteral("Yves"), QStringLiteral("Hélène"),   QStringLiteral("Paul")};
const QStringList BuyerLastNames{
    QStringLiteral("Bélanger"), QStringLiteral("Lévesque"), QStringLiteral("Bergeron"),
    QStringLiteral("Leblanc"),  QStringLiteral("Paquette"), QStringLiteral("Girard"),
    QStringLiteral("Simard"),   QStringLiteral("Boucher"),  QStringLiteral("Caron"),
    QStringLiteral("D'Amours"), QStringLiteral("Poirier"),  QStringLiteral("Fournier"),
    QStringLiteral("Cloutier")};

// Day 0 is 1 September 2025 and negative days go back from it: At(75, 18) is 15 November 2025 at
// 18:00 and At(-62, 0) is 1 July 2025. The minute must stay within 0 to 59, or the QTime is
// invalid.
QString At(int aDay, int aHour, int aMinute = 0)
{
    return TColumnValues::FormatDateTime(QDateTime(QDate(2025, 9, 1).addDays(aDay), QTime(aHour, aMinute)));
}

// Some flag columns get these words as text, such as BilletPaye and TalonRemis, while others, such
// as Actif, Vendu and Annule, get 1 or 0. A new row has to follow the form its column already
// uses.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

} // namespace

void TDemoClub::Insert(QSqlDatabase &aDb, const QString &aTable, const QVariantMap &aRow)
{
    // The three lists grow together in one pass over the map, so the n-th mark always belongs to
    // the n-th name and value. The map sorts by column name, which is harmless because the
    // statement lists the names. A row needs at least one column, since SQLite accepts no empty
    // column list.
    QStringList names, marks;
    QVariantList binds;
    for (auto it = aRow.cbegin(); it != aRow.cend(); ++it) {
        names.append(TSql::Quote(it.key()));
        marks.append(QStringLiteral("?"));
        binds.append(it.value());
    }
    // Names cannot be bound, so they are quoted into the text, while values go through the marks.
    // The quoting is needed even for the fixed names here: From and To in DistributionList are SQL
    // keywords.
    TSql::Exec(
        aDb,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(TSql::Quote(aTable), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        binds);
}

void TDemoClub::SeedEmpty(TTestServer &aServer, const QString &aTenant)
{
    // Only the tenant's own database is written; the version rows in the shared database stay as
    // they are.
    QSqlDatabase db = aServer.Tenants().CreateTenant(aTenant, true);
    Insert(db, QStringLiteral("Settings"),
           {{QStringLiteral("Id"), 1}, {QStringLiteral("DBVersion"), QStringLiteral("1.0")}});
}

void TDemoClub::Seed(TTestServer &aServer, const QString &aTenant)
{
    QSqlDatabase db = aServer.Tenants().CreateTenant(aTenant, true);
    // Without a surrounding transaction SQLite would commit each of the several hundred inserts on
    // its own, which is much slower.
    TSql::InTransaction(db, [&] {
        Insert(db, QStringLiteral("Settings"),
               {{QStringLiteral("Id"), 1},
                {QStringLiteral("CurrentClubSeason"), ClubSeason},
                {QStringLiteral("CurrentFundRaising"), FundRaising},
                {QStringLiteral("GeneralTS"), At(0, 9)},
                {QStringLiteral("DBVersion"), QStringLiteral("1.0")}});
        // Day -427 is 1 July 2024 and day -62 is 1 July 2025, so this season ends on the date the
        // next one begins.
        Insert(db, QStringLiteral("ClubSeasonList"),
               {{QStringLiteral("ClubSeasonID"), 1},
                {QStringLiteral("ClubSeasonName"), QStringLiteral("2024-2025")},
                {QStringLiteral("BeginDate"), At(-427, 0)},
                {QStringLiteral("EndDate"), At(-62, 0)},
                {QStringLiteral("Active"), False}});
        // The current season, up to day 303, which is 1 July 2026. Its name is the constant that
        // the settings row and the calendar also use.
        Insert(db, QStringLiteral("ClubSeasonList"),
               {{QStringLiteral("ClubSeasonID"), 2},
                {QStringLiteral("ClubSeasonName"), ClubSeason},
                {QStringLiteral("BeginDate"), At(-62, 0)},
                {QStringLiteral("EndDate"), At(303, 0)},
                {QStringLiteral("Active"), True}});
        SeedClubInfos(db);
        SeedMembers(db);
        SeedFundRaisings(db);
        SeedTickets(db);
        SeedPrizes(db);
        SeedCalendar(db);
    });
    // Kept out of the transaction above, which covers the tenant's connection and not the shared
    // one.
    SeedVersions(aServer);
}

void TDemoClub::SeedClubInfos(QSqlDatabase &aDb)
{
    // The two tax rates are percentages, and the prices of the current fund raising follow from
    // them: 100 with taxes is 100 / 1.14975, or 86.98, without. Changing a rate here means
    // changing those prices too.
    Insert(aDb, QStringLiteral("ClubInfos"),
           {{QStringLiteral("InfoID"), 1},
            {QStringLiteral("ClubName"), QStringLiteral("Club de service de Brenmoor")},
            {QStringLiteral("ClubAddress"), QStringLiteral("12, rue des Érables, Brenmoor (Québec) J0T 1A0")},
            {QStringLiteral("ClubStreetAdr"), QStringLiteral("12, rue des Érables")},
            {QStringLiteral("ClubCity"), QStringLiteral("Brenmoor")},
            {QStringLiteral("ClubStateProv"), QStringLiteral("Québec")},
            {QStringLiteral("ClubPostalCode"), QStringLiteral("J0T 1A0")},
            {QStringLiteral("ClubCharteredDate"), QStringLiteral("1962")},
            {QStringLiteral("WebSite"), QStringLiteral("https://brenmoor.example.org")},
            {QStringLiteral("ClubSlogan"), QStringLiteral("Servir d'abord")},
            {QStringLiteral("InvoiceSlogan"), QStringLiteral("Merci de votre générosité")},
            {QStringLiteral("InvoiceTaxable"), True},
            {QStringLiteral("InvoiceTx1Name"), QStringLiteral("TPS")},
            {QStringLiteral("InvoiceTx1Taux"), 5.0},
            {QStringLiteral("InvoiceTx2Name"), QStringLiteral("TVQ")},
            {QStringLiteral("InvoiceTx2Taux"), 9.975},
            {QStringLiteral("NoOrganismeCaritatif"), QStringLiteral("0000000-0 RR 0001")},
            {QStringLiteral("ElectronicTicketUse"), False},
            {QStringLiteral("ElectronicPaymentUse"), False},
            {QStringLiteral("OnlineSalesUse"), False},
            {QStringLiteral("IsThresholdLimitActive"), True},
            {QStringLiteral("OrangeZoneThresholdLimit"), 200},
            {QStringLiteral("RedZoneThresholdLimit"), 250},
            {QStringLiteral("TimeStamp"), At(0, 9)}});
}

void TDemoClub::SeedMembers(QSqlDatabase &aDb)
{
    // The position in this list is the RoleID, so a role inserted in the middle would shift the
    // meaning of the numbers in MemberRoles; a new one belongs at the end.
    const QStringList roles{QStringLiteral("Administrateur principal"),
                            QStringLiteral("Président"),
                            QStringLiteral("Administrateur"),
                            QStringLiteral("Responsable de porte"),
                            QStringLiteral("Bénévole"),
                            QStringLiteral("Membre")};
    for (int r = 0; r < roles.size(); ++r)
        Insert(aDb, QStringLiteral("Roles"),
               {{QStringLiteral("RoleID"), r},
                {QStringLiteral("RoleName"), roles[r]},
                {QStringLiteral("TimeStamp"), At(0, 9)}});
    // Hashed once before the loop, as all members share the password; only the hash reaches the
    // table.
    const QString hash = TClubLogin::PasswordHash(MemberPassword);
    // Members 11 and 12 are inactive and receive no tickets. The end of the phone number is padded
    // to four digits, from 0100 for the first member to 0111 for the last, and the intro years run
    // from 1995 to 2017 in steps of two.
    for (int i = 0; i < MemberNames.size(); ++i)
        Insert(aDb, QStringLiteral("Members"),
               {{QStringLiteral("MemberID"), i + 1},
                {QStringLiteral("Actif"), i < 10 ? 1 : 0},
                {QStringLiteral("NomComplet"), MemberNames[i]},
                {QStringLiteral("Couriel"), QStringLiteral("membre%1@brenmoor.example.org").arg(i + 1)},
                {QStringLiteral("Cellulaire"),
                 QStringLiteral("819-555-%1").arg(100 + i, 4, 10, QLatin1Char('0'))},
                {QStringLiteral("VilleProv"), QStringLiteral("Brenmoor, QC")},
                {QStringLiteral("IntroYear"), QString::number(1995 + i * 2)},
                {QStringLiteral("Password"), hash},
                {QStringLiteral("RoleID"), MemberRoles[i]},
                {QStringLiteral("TimeStamp"), At(0, 9)}});
}

void TDemoClub::SeedFundRaisings(QSqlDatabase &aDb)
{
    // A finished, inactive fund raising, from 4 May to 3 July 2025. No tickets or prizes are
    // seeded for it, so it shows how a past one without rows behaves.
    Insert(aDb, QStringLiteral("FundraisingList"),
           {{QStringLiteral("FundRaisingID"), 1},
            {QStringLiteral("FundRaisingName"), QStringLiteral("Tournoi de golf 2025")},
            {QStringLiteral("BeginDate"), At(-120, 0)},
            {QStringLiteral("EndDate"), At(-60, 0)},
            {QStringLiteral("ActivityDate"), At(-62, 8)},
            {QStringLiteral("TicketPrize"), 150},
            {QStringLiteral("TicketPrizeWoTaxes"), 130.47},
            {QStringLiteral("TicketQuantity"), 120},
            {QStringLiteral("ActivityPlace"), QStringLiteral("Club de golf du Lac")},
            {QStringLiteral("FundRaisingType"), QStringLiteral("Tournoi")},
            {QStringLiteral("Active"), 0}});
    // The quantity of 300 and both prices are repeated as literals in SeedTickets, so they have to
    // be changed together.
    Insert(aDb, QStringLiteral("FundraisingList"),
           {{QStringLiteral("FundRaisingID"), 2},
            {QStringLiteral("FundRaisingName"), FundRaising},
            {QStringLiteral("BeginDate"), At(0, 0)},
            {QStringLiteral("EndDate"), At(75, 0)},
            {QStringLiteral("EndTime"), At(75, 23, 30)},
            {QStringLiteral("ActivityDate"), At(75, 18)},
            {QStringLiteral("EventStartTime"), At(75, 18)},
            {QStringLiteral("TicketPrize"), 100},
            {QStringLiteral("TicketPrizeWoTaxes"), 86.98},
            {QStringLiteral("TicketQuantity"), 300},
            {QStringLiteral("ActivityPlace"), QStringLiteral("Salle paroissiale")},
            {QStringLiteral("FundRaisingType"), QStringLiteral("Souper-bénéfice")},
            {QStringLiteral("LicenceNumber"), QStringLiteral("RACJ-000000")},
            {QStringLiteral("ChairPerson"), 2},
            {QStringLiteral("Active"), 1}});
}

void TDemoClub::SeedTickets(QSqlDatabase &aDb)
{
    for (int n = 1; n <= 300; ++n) {
        // Integer division makes the blocks: ticket 30 gives 29 / 30 = 0 and ticket 31 gives 30 /
        // 30 = 1. The distribution rows below must describe the same ranges.
        const int seller = (n - 1) / 30; // ten active sellers, 30 tickets each
        // These columns are set on every ticket; the blocks below add the ones that suit its
        // state. Tickets 31 to 40 have both Vendu and Annule at 1, so a reader that looks only at
        // Vendu takes a cancelled ticket for a valid one.
        QVariantMap row{{QStringLiteral("FundRaisingName"), FundRaising},
                        {QStringLiteral("BilletNo"), n},
                        {QStringLiteral("MemberID"), seller + 1},
                        {QStringLiteral("Vendeur"), MemberNames[seller]},
                        {QStringLiteral("Vendu"), n > 30 ? 1 : 0},
                        {QStringLiteral("Annule"), n > 30 && n <= 40 ? 1 : 0},
                        {QStringLiteral("PrixAvecTx"), 100.0},
                        {QStringLiteral("PrixSansTx"), 86.98},
                        {QStringLiteral("TimeStamp"), At(1, 9)}};
        if (n > 30) {
            row.insert(QStringLiteral("VenduDate"), At(5 + n % 50, 12));
            // Ticket 41 takes first name 41 % 12 = 5 and last name 41 % 13 = 2, counted from 0.
            row.insert(QStringLiteral("AcheteurNomComplet"),
                       QString(BuyerFirstNames[n % BuyerFirstNames.size()] + QLatin1Char(' ') +
                               BuyerLastNames[n % BuyerLastNames.size()]));
            row.insert(QStringLiteral("AcheteurTel"),
                       QStringLiteral("819-555-%1").arg(n, 4, 10, QLatin1Char('0')));
            row.insert(QStringLiteral("AcheteurCouriel"), QStringLiteral("acheteur%1@example.org").arg(n));
            row.insert(QStringLiteral("AcheteurVilleProv"), QStringLiteral("Brenmoor, QC"));
        }
        if (n > 30 && n <= 40)
            row.insert(QStringLiteral("AnnuleDate"), At(20, 10));
        // Cancelled tickets stop short of this block and so have no payment, stub or table
        // columns.
        if (n > 40) {
            // The divisors 3 and 4 produce all four combinations: 41 is paid with its stub in, 42
            // only has the stub in, 44 is only paid, and 48 is neither.
            const bool paid = n % 3 != 0;
            const bool stub = n % 4 != 0;
            row.insert(QStringLiteral("BilletPaye"), paid ? True : False);
            row.insert(QStringLiteral("PaiementRecu"), paid ? True : False);
            if (paid)
                row.insert(QStringLiteral("BilletPayeDate"), At(30 + n % 20, 15));
            row.insert(QStringLiteral("TalonRemis"), stub ? True : False);
            // Like the payment date, this is added only when the flag is true. For a ticket with
            // both, the stub comes one day and one hour after the payment.
            if (stub)
                row.insert(QStringLiteral("TalonRemisDate"), At(31 + n % 20, 16));
            // Ten tickets share a table: 41 to 50 are at table 1, 51 starts table 2, and 291 to
            // 300 are at table 26.
            row.insert(QStringLiteral("TableTag"), QStringLiteral("Table %1").arg((n - 41) / 10 + 1));
            if (n % 7 == 0)
                row.insert(QStringLiteral("AcheteurCompagnie"), QStringLiteral("Quincaillerie Brenmoor"));
        }
        // The minute is n - 270, so the entries run from 17:01 to 17:30, ahead of the 18:00 start.
        // Odd numbers get door 2 and even ones door 1. More than 59 such tickets would push the
        // minute out of range.
        if (n > 270) {
            row.insert(QStringLiteral("DoorID"), n % 2 + 1);
            row.insert(QStringLiteral("DoorTime"), At(75, 17, n - 270));
        }
        Insert(aDb, QStringLiteral("Billets"), row);
    }
    // One row for each seller's block: s = 0 covers tickets 1 to 30 and s = 9 covers 271 to 300,
    // the same split as the seller computed above.
    for (int s = 0; s < 10; ++s)
        Insert(aDb, QStringLiteral("DistributionList"),
               {{QStringLiteral("DistID"), s + 1},
                {QStringLiteral("DateDist"), At(1, 10)},
                {QStringLiteral("FundRaisingName"), FundRaising},
                {QStringLiteral("MemberID"), s + 1},
                {QStringLiteral("Vendeur"), MemberNames[s]},
                {QStringLiteral("From"), s * 30 + 1},
                {QStringLiteral("To"), s * 30 + 30},
                {QStringLiteral("Type"), QStringLiteral("Distribution")},
                {QStringLiteral("TimeStamp"), At(1, 10)}});
}

void TDemoClub::SeedPrizes(QSqlDatabase &aDb)
{
    const QStringList prizes{QStringLiteral("Séjour de deux nuits en auberge"),
                             QStringLiteral("Panier gourmand"),
                             QStringLiteral("Bon d'achat de 100 $"),
                             QStringLiteral("Œuvre d'un artiste local"),
                             QStringLiteral("Souper pour deux"),
                             QStringLiteral("Ensemble de golf"),
                             QStringLiteral("Abonnement au théâtre"),
                             QStringLiteral("Bouteille de vin")};
    // Parallel to the prizes, so a new prize needs its value at the same position.
    const QList<int> values{600, 150, 100, 250, 120, 300, 200, 40};
    for (int i = 0; i < prizes.size(); ++i)
        Insert(aDb, QStringLiteral("DrawLotsPrizes"),
               {{QStringLiteral("PrizeID"), i + 1},
                {QStringLiteral("FundRaisingName"), FundRaising},
                {QStringLiteral("PrizeNo"), i + 1},
                {QStringLiteral("DisplayedText"), prizes[i]},
                {QStringLiteral("Value"), values[i]}});
}

void TDemoClub::SeedCalendar(QSqlDatabase &aDb)
{
    const QStringList types{QStringLiteral("Réunion"), QStringLiteral("Activité de financement"),
                            QStringLiteral("Social")};
    // The EventTypeID is the list position plus one; the calendar rows below depend on that.
    for (int i = 0; i < types.size(); ++i)
        Insert(aDb, QStringLiteral("EventType"),
               {{QStringLiteral("EventTypeID"), i + 1},
                {QStringLiteral("EventTypeName"), types[i]},
                {QStringLiteral("EventTypeColor"), double(0x3070C0 + i * 0x202000)},
                {QStringLiteral("IsAccountable"), i == 0 ? True : False},
                {QStringLiteral("Displayed"), True}});
    const QStringList titles{QStringLiteral("Réunion d'ouverture"), QStringLiteral("Réunion du conseil"),
                             FundRaising, QStringLiteral("Fête de Noël")};
    // Titles, days and kinds are read by the same index and need equal lengths. The third entry
    // falls on day 75 at 18:00, the same moment as the ActivityDate of the current fund raising,
    // so moving one means moving the other.
    const QList<int> days{7, 35, 75, 110};
    // EventTypeIDs, counted from 1; the loop subtracts 1 to find the type's name, so kind 2 gives
    // types[1].
    const QList<int> kinds{1, 1, 2, 3};
    for (int i = 0; i < titles.size(); ++i)
        Insert(aDb, QStringLiteral("Calendar"),
               {{QStringLiteral("CalID"), i + 1},
                {QStringLiteral("ClubSeason"), ClubSeason},
                {QStringLiteral("CalDate"), At(days[i], 18)},
                {QStringLiteral("CalFrom"), QStringLiteral("18:00")},
                {QStringLiteral("CalTo"), QStringLiteral("21:00")},
                {QStringLiteral("CalTitle"), titles[i]},
                {QStringLiteral("CalWhere"), QStringLiteral("Salle paroissiale")},
                {QStringLiteral("EventTypeID"), kinds[i]},
                {QStringLiteral("CalType"), types[kinds[i] - 1]},
                {QStringLiteral("CalIfMixte"), 0},
                {QStringLiteral("TimeStamp"), At(0, 9)}});
}

void TDemoClub::SeedVersions(TTestServer &aServer)
{
    QSqlDatabase db = aServer.Tenants().Shared();
    // The shared table outlives a single tenant, so it is emptied first; seeding again would
    // otherwise add the same ids a second time.
    TSql::Exec(db, QStringLiteral("DELETE FROM VersionInfo"));
    const QStringList apps{QStringLiteral("Wicketeer"), QStringLiteral("Turnvista"),
                           QStringLiteral("Rafflescope")};
    for (int i = 0; i < apps.size(); ++i)
        Insert(db, QStringLiteral("VersionInfo"),
               {{QStringLiteral("ClubKindId"), i + 1},
                {QStringLiteral("AppName"), apps[i]},
                {QStringLiteral("VersionWIN"), QStringLiteral("1.0.1_|_000")},
                {QStringLiteral("VersionOSX"), QStringLiteral("1.0.1_|_000")},
                {QStringLiteral("VersionIOS"), QStringLiteral("1.0.1_|_000")},
                {QStringLiteral("VersionAND"), QStringLiteral("1.0.1_|_000")}});
}
