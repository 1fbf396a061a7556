// The management contracts and entity classes as data, the entity lists the club chooser
// browses, and their item models: no server involved.

#include "core/entities/TEntityList.h"
#include "core/entities/TEntityListModel.h"
#include "core/mngtserver/ILoginServiceMngt.h"
#include "core/mngtserver/IqvMngtService.h"
#include "core/mngtserver/TMngtEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "platform/Exception.h"
#include "platform/rest/EContractError.h"
#include "platform/rest/TRestClient.h"
#include "platform/rest/TServiceProxy.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows go through FromJson, the path a decoded server answer takes, instead of being set column by
// column. The number is padded to four digits, so an aId of 7 gives ClubNo "0007".
TEntityRow Club(int aId, const QString &aShortName, const QString &aSearch,
                const QString &aSecret = QString())
{
    QJsonObject Object{{u"ClubId"_s, aId},
                       {u"ck_ClubKindId"_s, 1},
                       {u"ck_ClubKindTag"_s, u"Brenmoor"_s},
                       {u"ClubShortName"_s, aShortName},
                       {u"SearchField"_s, aSearch},
                       {u"ClubNo"_s, QString::number(aId).rightJustified(4, u'0')}};
    // Without a secret the member is left out altogether, so the row reads it as null and not as
    // an empty text.
    if (!aSecret.isEmpty())
        Object.insert(u"ClubSecret"_s, aSecret);
    return TEntityRow::FromJson(TMngtEntitySchema::ClubList(), Object);
}

// Keeps the order of the operations, so comparing the result with a literal list also checks the
// order in which the contract declares them.
QStringList Names(const QList<TServiceOperation> &aOperations)
{
    QStringList Result;
    for (const TServiceOperation &Each : aOperations)
        Result.append(Each.Name);
    return Result;
}

} // namespace

class tst_TMngtEntities : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function. The build profile is global, so a profile set by
    // one test must not reach the next.
    void cleanup() { SetBuildProfile(TBuildProfile::Full); }

    void classesInRegistrationOrder();
    void keysAndForeignKeys();
    void propertyWithOtherColumnName();
    void contractsInDeclarationOrder();
    void lighterBuildLogsInThroughLoginOnly();
    void absentMembersReadAsNull();
    void filterSwitchesOnAndOff();
    void locateIsExactAndKeepsCurrentWhenNotFound();
    void rowsOfAnotherClassAreRefused();
    void modelFollowsTheList();
    void modelNeverGivesTheSecret();
};

void tst_TMngtEntities::classesInRegistrationOrder()
{
    QCOMPARE(TMngtEntitySchema::ClassNames(),
             QStringList({u"TClubListContacts"_s, u"TClubKind"_s, u"TClubList"_s, u"TUsers"_s,
                          u"TAppVersionInfo"_s, u"TLogConnectionCreation"_s, u"TLogAutoUpDlVersion"_s,
                          u"TRole"_s}));
    QCOMPARE(TMngtEntitySchema::ClubKind().Table(), u"ClubKind"_s);
    QCOMPARE(TMngtEntitySchema::ClubList().EntitySet(), u"ClubList"_s);
    // The lookup ignores letter case, and the comparison is between addresses: it must return the
    // schema's own object, not a copy.
    QCOMPARE(TMngtEntitySchema::FindEntitySet(u"clubkind"_s), &TMngtEntitySchema::ClubKind());
}

void tst_TMngtEntities::keysAndForeignKeys()
{
    // The column flags follow from the names alone. The key is never sent on insert or update, and
    // a column is required when it is the key or one of the foreign keys listed below. A new
    // foreign key column has to join that list, or its bRequired will be compared with false.
    for (const TEntityClass &Class : TMngtEntitySchema::Classes()) {
        QCOMPARE(Class.Generator(), TEntityGenerator::IdentityOrSequence);
        for (const TEntityColumn &Column : Class.Columns()) {
            const bool bKey = Column.Name == Class.Key();
            const bool bForeign =
                QStringList({u"avi_AppNameId"_s, u"ck_ClubKindId"_s, u"cl_ClubId"_s, u"role_id"_s})
                    .contains(Column.Name);
            QCOMPARE(Column.bKey, bKey);
            QCOMPARE(Column.bNoInsert, bKey);
            QCOMPARE(Column.bNoUpdate, bKey);
            QCOMPARE(Column.bRequired, bKey || bForeign);
        }
    }
    // The server assigns the key: a new club goes out without it.
    const QJsonObject Insert = Club(7, u"Brenmoor"_s, u"x"_s).ToJson(true);
    QVERIFY(!Insert.contains(u"ClubId"_s));
    QCOMPARE(Insert.value(u"ck_ClubKindTag"_s).toString(), u"Brenmoor"_s);
    QCOMPARE(TMngtEntitySchema::ClubList().Column(u"ClubNo"_s)->EffectiveLength(), 15);
    QCOMPARE(TMngtEntitySchema::ClubList().Column(u"EndServiceDate"_s)->Type, TEntityType::DateTime);
}

void tst_TMngtEntities::propertyWithOtherColumnName()
{
    // Here the property and the column have different names. JSON and row access use the property
    // "Type_", while the generated SQL uses the column "Type". Mixing them up would lose the value
    // on the way in or create the wrong column.
    const TEntityClass &Log = TMngtEntitySchema::Require(u"TLogConnectionCreation"_s);
    const TEntityColumn *Type = Log.Column(u"Type_"_s);
    // On failure QVERIFY leaves the test function, so the null pointer is not dereferenced on the
    // next line.
    QVERIFY(Type);
    QCOMPARE(Type->Name, u"Type"_s);
    const TEntityRow Row = TEntityRow::FromJson(Log, {{u"ccId"_s, 3}, {u"Type_"_s, u"Door"_s}});
    QCOMPARE(Row.Value(u"Type_"_s).toString(), u"Door"_s);
    QCOMPARE(Row.ToJson().value(u"Type_"_s).toString(), u"Door"_s);
    QVERIFY(Log.CreateTableSql().contains(u"\"Type\" VARCHAR(50)"_s));
}

void tst_TMngtEntities::contractsInDeclarationOrder()
{
    const TServiceContract &Service = IqvMngtService::Contract();
    QCOMPARE(Service.RouteName(), u"qvMngtService"_s);
    // The service contract has no model name, whereas the login contract below belongs to the
    // model "Auth".
    QVERIFY(Service.Model().isEmpty());
    QCOMPARE(Names(Service.Operations()),
             QStringList({u"PushVersionInfo"_s, u"GetClubKindTag"_s, u"GetClubList"_s, u"GetClub"_s,
                          u"CreateClub"_s, u"UpdateClub"_s, u"DeleteClub"_s, u"GetBaseURLofClubKind"_s,
                          u"GetBaseURLbyKindBranch"_s, u"CreateLogConnection"_s, u"LogAutoUpDlVersion"_s}));
    const TServiceContract &Login = ILoginServiceMngt::Contract(TBuildProfile::Full);
    QCOMPARE(Login.RouteName(), u"LoginService"_s);
    QCOMPARE(Login.Model(), u"Auth"_s);
    QCOMPARE(Names(Login.Operations()),
             QStringList({u"Login"_s, u"LoginConsole"_s, u"AuthMngt"_s, u"Buche"_s}));
}

void tst_TMngtEntities::lighterBuildLogsInThroughLoginOnly()
{
    QCOMPARE(Names(ILoginServiceMngt::Contract(TBuildProfile::Lite).Operations()),
             QStringList({u"Login"_s, u"Buche"_s}));
    // No server has to listen at this address. The Lite contract lacks AuthMngt, so the proxy must
    // refuse the name with a contract error, not fail on the connection.
    TRestClient Client(u"https://127.0.0.1:9/vrkmngt/auth"_s, u"Auth"_s);
    TServiceProxy Proxy(Client, ILoginServiceMngt::Contract(TBuildProfile::Lite));
    QVERIFY_THROWS_EXCEPTION(EContractError, Proxy.InvokeText(u"AuthMngt"_s, {u"u"_s, u"p"_s}));
}

void tst_TMngtEntities::absentMembersReadAsNull()
{
    // Only the key and the tag: every other member is absent, and reads as null.
    const TEntityRow Row = TEntityRow::FromJson(TMngtEntitySchema::ClubList(),
                                                {{u"ClubId"_s, 9}, {u"ck_ClubKindTag"_s, u"Aurore"_s}});
    // Walking the schema's columns means a column added later is checked too. IsNull is asked by
    // property, the name under which rows are addressed.
    for (const TEntityColumn &Column : TMngtEntitySchema::ClubList().Columns()) {
        if (Column.Name != u"ClubId"_s && Column.Name != u"ck_ClubKindTag"_s)
            QVERIFY2(Row.IsNull(Column.Property), qPrintable(Column.Property));
    }
    QCOMPARE(Row.Key().toInt(), 9);
}

void tst_TMngtEntities::filterSwitchesOnAndOff()
{
    TEntityList List(TMngtEntitySchema::ClubList());
    QVERIFY(!List.Active());
    // The predicate below captures this text by reference, so assigning a new search text is
    // enough and the filter need not be installed again.
    QString Search = u"Laisser_vide_au_départ"_s;
    List.SetOnFilterRecord([&Search](const TEntityRow &aRow) {
        return aRow.Value(u"SearchField"_s).toString().toLower().contains(Search.toLower());
    });
    List.SetRows({Club(1, u"Brenmoor"_s, u"Club de Brenmoor 0101"_s),
                  Club(2, u"Saint-Ours"_s, u"Saint-Ours VILLE 0102"_s),
                  Club(3, u"Valcourt"_s, u"Valcourt ville 0103"_s)});
    // Setting rows opens the list. The predicate is installed but not switched on, so the three
    // rows are still visible.
    QVERIFY(List.Active());
    QCOMPARE(List.RecordCount(), 3);
    // No row contains the initial text, so everything is hidden. An empty view has an invalid
    // current row, and reading a value from it gives null instead of raising an error.
    List.SetFiltered(true);
    QVERIFY(List.IsEmpty());
    QVERIFY(!List.Current().IsValid());
    QVERIFY(List.Value(u"ClubId"_s).isNull());

    List.SetFiltered(false);
    Search = u"ville"_s;
    // Both sides are lowered before comparing, so "ville" finds "Saint-Ours VILLE 0102" and
    // "Valcourt ville 0103" but not club 1. Indexes count visible rows, which puts club 2 at index
    // 0.
    List.SetFiltered(true);
    QCOMPARE(List.RecordCount(), 2);
    QCOMPARE(List.CurrentIndex(), 0);
    QCOMPARE(List.Value(u"ClubId"_s).toInt(), 2);

    QStringList Seen;
    // The cursor visits just the rows that pass the filter, and Eof turns true after the last of
    // them.
    for (List.First(); !List.Eof(); List.Next())
        Seen.append(List.Value(u"ClubShortName"_s).toString());
    QCOMPARE(Seen, QStringList({u"Saint-Ours"_s, u"Valcourt"_s}));

    // The filter is kept across new rows.
    List.SetRows({Club(4, u"Ville-Marie"_s, u"Ville-Marie 0104"_s), Club(5, u"Lac"_s, u"Lac 0105"_s)});
    // "Ville-Marie 0104" contains the search text and "Lac 0105" does not. Club 4 is current
    // straight away, without a call to First.
    QCOMPARE(List.RecordCount(), 1);
    QCOMPARE(List.Value(u"ClubId"_s).toInt(), 4);
}

void tst_TMngtEntities::locateIsExactAndKeepsCurrentWhenNotFound()
{
    TEntityList List(TMngtEntitySchema::ClubList());
    List.SetRows(
        {Club(1, u"Brenmoor"_s, u"a"_s), Club(2, u"O'Neil"_s, u"b"_s), Club(3, u"o'neil"_s, u"c"_s)});
    // Created after SetRows, so it counts just the moves made by Locate. Two of the names differ
    // in letter case alone, and an inexact search would stop at club 2.
    QSignalSpy Moves(&List, &TEntityList::CurrentChanged);
    QVERIFY(List.Locate(u"ClubShortName"_s, u"o'neil"_s));
    QCOMPARE(List.Value(u"ClubId"_s).toInt(), 3);
    QCOMPARE(Moves.size(), 1);
    // Matches neither spelling, so Locate returns false and the cursor stays on club 3.
    QVERIFY(!List.Locate(u"ClubShortName"_s, u"O'NEIL"_s));
    QCOMPARE(List.Value(u"ClubId"_s).toInt(), 3);
    // The cursor stands on club 3, so finding club 2 shows that the search also covers rows before
    // the current one.
    QVERIFY(List.Locate(u"ClubId"_s, 2));
    QCOMPARE(List.Value(u"ClubShortName"_s).toString(), u"O'Neil"_s);
}

void tst_TMngtEntities::rowsOfAnotherClassAreRefused()
{
    TEntityList List(TMngtEntitySchema::ClubList());
    List.SetRows({Club(1, u"Brenmoor"_s, u"a"_s)});
    const TEntityRow Kind = TEntityRow::FromJson(TMngtEntitySchema::ClubKind(), {{u"ClubKindId"_s, 1}});
    // The class of the new rows has to be checked before the old ones are dropped: after the
    // exception the list must still hold its one club.
    QVERIFY_THROWS_EXCEPTION(Exception, List.SetRows({Kind}));
    QCOMPARE(List.RecordCount(), 1);
}

void tst_TMngtEntities::modelFollowsTheList()
{
    TEntityList List(TMngtEntitySchema::ClubList());
    // The function supplies the text for the display role, which is what data() returns when no
    // role is given.
    TEntityListModel Model(List,
                           [](const TEntityRow &aRow) { return aRow.Value(u"ClubShortName"_s).toString(); });
    // Checks the model's signals and indexes during each change below and reports a violation as a
    // test failure.
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(Model.rowCount(), 0);
    List.SetRows({Club(1, u"Brenmoor"_s, u"Brenmoor"_s), Club(2, u"Saint-Ours"_s, u"Saint-Ours"_s)});
    QCOMPARE(Model.rowCount(), 2);
    QCOMPARE(Model.index(1).data().toString(), u"Saint-Ours"_s);
    QCOMPARE(Model.index(1).data(Model.RoleOf(u"ClubNo"_s)).toString(), u"0002"_s);
    // The row has no such member, so the role exists but gives a null value.
    QVERIFY(Model.index(0).data(Model.RoleOf(u"ClubDivision"_s)).isNull());
    List.SetOnFilterRecord([](const TEntityRow &aRow) { return aRow.Value(u"ClubId"_s).toInt() == 2; });
    // Row numbers follow the filtered view: club 2 moves from row 1 to row 0.
    List.SetFiltered(true);
    QCOMPARE(Model.rowCount(), 1);
    QCOMPARE(Model.index(0).data().toString(), u"Saint-Ours"_s);
    List.Close();
    QCOMPARE(Model.rowCount(), 0);
}

void tst_TMngtEntities::modelNeverGivesTheSecret()
{
    const QString Secret = u"Erable62"_s;
    TEntityList List(TMngtEntitySchema::ClubList());
    TEntityListModel Model(List,
                           [](const TEntityRow &aRow) { return aRow.Value(u"ClubShortName"_s).toString(); });
    List.SetRows({Club(1, u"Brenmoor"_s, u"Brenmoor"_s, Secret)});
    // -1 means that the property has no role. The other checks look for the secret by role name
    // and by value.
    QCOMPARE(Model.RoleOf(u"ClubSecret"_s), -1);
    for (const QByteArray &Name : Model.roleNames())
        QVERIFY(Name.compare("ClubSecret", Qt::CaseInsensitive) != 0);
    // A counter-check: an ordinary column does get a role, so the -1 above is specific to the
    // secret.
    QVERIFY(Model.RoleOf(u"DBFileName"_s) > 0);
    // Qt::UserRole is 256, so roles 0 to 319 are tried by number, including Qt's own roles and
    // ones the model does not announce.
    for (int Role = 0; Role < Qt::UserRole + 64; ++Role)
        QVERIFY(Model.index(0).data(Role).toString() != Secret);
}

// Needs no display, as it creates a QCoreApplication. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_TMngtEntities)
#include "tst_TMngtEntities.moc"
