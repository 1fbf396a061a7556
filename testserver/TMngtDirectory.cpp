/*
 * Creates the shared directory tables and fills them with demo rows. Initialize runs the schema's
 * table statements, adds the branch table and calls Seed when no kind is stored. Seed empties
 * three tables and writes their rows in one transaction, composing most of them with small
 * builders that return maps from column name to value. Host works on the reading side: rows keep a
 * marker for this server, which is exchanged for the real address only when an answer is made.
 */
#include "testserver/TMngtDirectory.h"

#include "core/mngtserver/TMngtEntitySchema.h"
#include "testserver/TDemoClub.h"
#include "testserver/TSql.h"

// Braces cannot occur in a host name, so the marker never collides with a real stored host.
const QString TMngtDirectory::LocalServerHost = QStringLiteral("{local}");
const QString TMngtDirectory::DemoTenant = QStringLiteral("demo");
const QString TMngtDirectory::DemoKindTag = QStringLiteral("Brenmoor");
const QString TMngtDirectory::DemoAppName = QStringLiteral("Quillora");
const QString TMngtDirectory::DemoClubSecret = QStringLiteral("Erable62");

namespace {

// Created by its own statement in Initialize, apart from the schema's classes. The branch lookup
// of the management service spells this name in its SQL, so both must change together.
const QString BranchTable = QStringLiteral("KindBranchHost");

// The icon name is derived from the tag, so "Aurore" gives "aurore.png". aHost may be a real host
// or the local marker.
QVariantMap Kind(int aId, const QString &aTag, const QString &aDescription, int aAppId, const QString &aApp,
                 const QString &aHost, const QString &aResidence)
{
    return {{QStringLiteral("ClubKindId"), aId},
            {QStringLiteral("ClubKindTag"), aTag},
            {QStringLiteral("ClubKindDescription"), aDescription},
            {QStringLiteral("ClubKind_icon"), QString(aTag.toLower() + QStringLiteral(".png"))},
            {QStringLiteral("avi_AppNameId"), aAppId},
            {QStringLiteral("avi_AppName"), aApp},
            {QStringLiteral("BaseURL"), aHost},
            {QStringLiteral("Residence"), aResidence}};
}

// One club of the demo directory; its search field holds its name, city and number,
// as the chooser's search looks there.
QVariantMap Club(int aId, const QString &aActive, int aKindId, const QString &aKindTag, const QString &aCity,
                 const QString &aNo, const QString &aSecret, const QString &aTenant)
{
    const QString name = QStringLiteral("Club de service de ") + aCity;
    QVariantMap row{{QStringLiteral("ClubId"), aId},
                    {QStringLiteral("Active"), aActive},
                    {QStringLiteral("ck_ClubKindId"), aKindId},
                    {QStringLiteral("ck_ClubKindTag"), aKindTag},
                    {QStringLiteral("SearchField"),
                     QString(name + QStringLiteral(" ") + aCity + QStringLiteral(" ") + aNo)},
                    {QStringLiteral("ClubNo"), aNo},
                    {QStringLiteral("ClubShortName"), aCity},
                    {QStringLiteral("DBFileName"), aTenant},
                    {QStringLiteral("ClubName"), name}};
    // With an empty secret the column is left out of the row, not stored as an empty text; club 4
    // is seeded that way.
    if (!aSecret.isEmpty())
        row.insert(QStringLiteral("ClubSecret"), aSecret);
    return row;
}

// Takes the row by value and returns the extended copy, so it can wrap Club directly. The
// sub-district is made from the district: "District 7" gives "District 7-2".
QVariantMap Districts(QVariantMap aRow, const QString &aDivision, const QString &aDistrict,
                      const QString &aSince)
{
    aRow.insert(QStringLiteral("ClubDivision"), aDivision);
    aRow.insert(QStringLiteral("ClubSubDistrict"), QString(aDistrict + QStringLiteral("-2")));
    aRow.insert(QStringLiteral("ClubDistrict"), aDistrict);
    aRow.insert(QStringLiteral("ClubSuperDistrict"), QStringLiteral("Région Est"));
    aRow.insert(QStringLiteral("InscriptionDate"), aSince);
    return aRow;
}

} // namespace

// Only an exact match is replaced: "{local}" becomes the caller's host, while "nord.clubs.example"
// comes back unchanged.
QString TMngtDirectory::Host(const QString &aStored, const QString &aLocalHost)
{
    return aStored == LocalServerHost ? aLocalHost : aStored;
}

void TMngtDirectory::Initialize(QSqlDatabase &aDb)
{
    for (const TEntityClass &cls : TMngtEntitySchema::Classes())
        TSql::Exec(aDb, cls.CreateTableSql());
    TSql::Exec(
        aDb, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"KindBranch\" VARCHAR(50) NOT NULL PRIMARY KEY, "
                            "\"Host\" VARCHAR(100) NOT NULL)")
                 .arg(TSql::Quote(BranchTable)));
    // Must follow the table statements, as the count needs ClubKind to exist. Only that table
    // decides: one kind row is enough to keep everything as it is, and with none Seed also clears
    // the clubs and branches.
    if (TSql::Scalar(aDb, QStringLiteral("SELECT COUNT(*) FROM \"ClubKind\"")).toInt() == 0)
        Seed(aDb);
}

void TMngtDirectory::Seed(QSqlDatabase &aDb)
{
    TSql::InTransaction(aDb, [&] {
        // The log tables that the service writes to are not among these, so their rows outlive a
        // new seeding.
        for (const QString &table : {QStringLiteral("ClubKind"), QStringLiteral("ClubList"), BranchTable})
            TSql::Exec(aDb, QStringLiteral("DELETE FROM ") + TSql::Quote(table));
        // The ids and tags of the two kinds are repeated in the club rows below and have to agree,
        // because the service selects its club list by tag alone.
        TDemoClub::Insert(aDb, QStringLiteral("ClubKind"),
                          Kind(1, DemoKindTag, QStringLiteral("Clubs de service de Brenmoor"), 1, DemoAppName,
                               LocalServerHost, QStringLiteral("Brenmoor")));
        TDemoClub::Insert(aDb, QStringLiteral("ClubKind"),
                          Kind(2, QStringLiteral("Aurore"), QStringLiteral("Cercles Aurore"), 2,
                               QStringLiteral("Aurora"), QStringLiteral("aurora.clubs.example"),
                               QStringLiteral("Valcourt")));
        TDemoClub::Insert(aDb, BranchTable,
                          {{QStringLiteral("KindBranch"), QStringLiteral("Nord")},
                           {QStringLiteral("Host"), QStringLiteral("nord.clubs.example")}});
        TDemoClub::Insert(aDb, BranchTable,
                          {{QStringLiteral("KindBranch"), QStringLiteral("Est")},
                           {QStringLiteral("Host"), LocalServerHost}});

        const QString aurore = QStringLiteral("Aurore");
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"),
                          Districts(Club(1, QStringLiteral("1"), 1, DemoKindTag, QStringLiteral("Brenmoor"),
                                         QStringLiteral("0101"), DemoClubSecret, DemoTenant),
                                    QStringLiteral("Division 3"), QStringLiteral("District 7"),
                                    QStringLiteral("1962-05-14")));
        QVariantMap north = Districts(
            Club(2, QStringLiteral("1"), 1, DemoKindTag, QStringLiteral("Saint-Ours"), QStringLiteral("0102"),
                 QStringLiteral("Ours0102"), QStringLiteral("saintours")),
            QStringLiteral("Division 3"), QStringLiteral("District 7"), QStringLiteral("1975-09-02"));
        north.insert(QStringLiteral("KindBranch"), QStringLiteral("Nord"));
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"), north);
        // Active "0" is what keeps this club out of the service's normal club list; the end date
        // set below is not looked at there.
        QVariantMap closed = Districts(
            Club(3, QStringLiteral("0"), 1, DemoKindTag, QStringLiteral("Lac-Argent"), QStringLiteral("0103"),
                 QStringLiteral("Argent03"), QStringLiteral("lacargent")),
            QStringLiteral("Division 4"), QStringLiteral("District 8"), QStringLiteral("1981-03-21"));
        closed.insert(QStringLiteral("EndServiceDate"), QStringLiteral("2023-06-30T00:00:00"));
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"), closed);
        // Left without Districts, so a client also meets a row that lacks division, district and
        // inscription date.
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"),
                          Club(4, QStringLiteral("1"), 1, DemoKindTag, QStringLiteral("Val-d'Ambre"),
                               QStringLiteral("0104"), QString(), QStringLiteral("valdambre")));
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"),
                          Districts(Club(5, QStringLiteral("1"), 2, aurore, QStringLiteral("Rivière-Haute"),
                                         QStringLiteral("A-201"), QStringLiteral("Riviere201"),
                                         QStringLiteral("rivierehaute")),
                                    QStringLiteral("Division 1"), QStringLiteral("District 2"),
                                    QStringLiteral("1990-01-15")));
        // Its kind leads to aurora.clubs.example but its branch leads to this server, so the two
        // host lookups give different answers for the same club. The tenant is the one club 1
        // uses.
        QVariantMap east = Districts(Club(6, QStringLiteral("1"), 2, aurore, QStringLiteral("Mont-Clair"),
                                          QStringLiteral("A-202"), QStringLiteral("MontClair"), DemoTenant),
                                     QStringLiteral("Division 1"), QStringLiteral("District 2"),
                                     QStringLiteral("2001-11-30"));
        east.insert(QStringLiteral("KindBranch"), QStringLiteral("Est"));
        TDemoClub::Insert(aDb, QStringLiteral("ClubList"), east);
    });
}
