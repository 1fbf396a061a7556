/*
 * Feeds damaged streams to both readers of TMemTable and checks that they either load or raise a
 * readable error. initTestCase must run first: it fills FSamples with the fixture files and with
 * versions saved after changes, and the other tests take their bytes from there. One test cuts a
 * stream at every length, one damages it at random through Feed, and one writes chosen bad lengths
 * and offsets. The last checks the wording of the errors, including those from filters and closed
 * tables.
 */
#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <functional>

using TTableAction = std::function<void(TMemTable &)>;
// Lets Qt Test store the function type in a data column and fetch it again. It must stand at
// global scope, after the alias.
Q_DECLARE_METATYPE(TTableAction)

// Both readers never trust the stream: every truncation and thousands of seeded random
// corruptions of small valid files either load or raise EDatasetStorage with the table left
// closed; nothing else is thrown, and (under the sanitizers) nothing is read out of bounds,
// leaked into undefined behaviour or allocated beyond reason.
class tst_DatasetStorageCorruption : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by name, once, before any other slot, including the _data ones that read
    // FSamples.
    void initTestCase();
    void everyTruncation_data();
    void everyTruncation();
    void seededCorruptions_data();
    void seededCorruptions();
    void hugeLengthsAndCounts();
    void messagesAreFrench_data();
    void messagesAreFrench();

private:
    // aWhat only labels the failure messages, so that a failing round can be found again.
    void Feed(const QByteArray &aData, const QByteArray &aWhat);
    // Maps a sample's name to its bytes: "Billets.json", "Billets changes.json" and "Billets
    // changes.mtb", and the same three for AllTypes. The map is sorted by key, so the test rows
    // come in a fixed order.
    QMap<QString, QByteArray> FSamples;
};

void tst_DatasetStorageCorruption::initTestCase()
{
    for (const char *name : {"Billets.json", "AllTypes.json"}) {
        QFile file(QStringLiteral(BRENMOOR_TEST_DATA_DIR "/memtable/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray json = file.readAll();
        TMemTable table;
        table.LoadFromBytes(json);
        // Pending changes of every kind, so that row states and both value sets are read too.
        table.Edit();
        table.Fields().at(1)->Clear();
        table.Post();
        table.Next();
        table.Delete();
        table.Append();
        table.Post();
        // Keeps the part before the first dot: "Billets.json" gives "Billets".
        const QString base = QString::fromLatin1(name).section(u'.', 0, 0);
        FSamples.insert(base + QStringLiteral(".json"), json);
        FSamples.insert(base + QStringLiteral(" changes.json"), table.SaveToBytes(TStorageFormat::Json));
        FSamples.insert(base + QStringLiteral(" changes.mtb"), table.SaveToBytes(TStorageFormat::Binary));
    }
}

void tst_DatasetStorageCorruption::Feed(const QByteArray &aData, const QByteArray &aWhat)
{
    // The same bytes are also forced through the reader they were not written for, which must fail
    // just as cleanly as the right one.
    for (TStorageFormat format : {TStorageFormat::Auto, TStorageFormat::Json, TStorageFormat::Binary}) {
        TMemTable table;
        try {
            table.LoadFromBytes(aData, format);
            QVERIFY(table.Active());
            // What loaded can be walked and saved again.
            for (table.First(); !table.Eof(); table.Next()) {
                for (const TField *field : table.Fields())
                    (void)field->AsString();
            }
            (void)table.SaveToBytes(TStorageFormat::Binary);
            (void)table.SaveToBytes(TStorageFormat::Json);
        } catch (const EDatasetStorage &e) {
            // An EDatasetStorage is an accepted outcome only if the table is closed and there is
            // something to tell the user. One raised by SaveToBytes after a good load also ends up
            // here, and it fails because the table is then still active.
            if (table.Active() || e.Message().isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("%1: table left open or message empty").arg(QLatin1String(aWhat))));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("%1: unexpected error %2")
                                 .arg(QLatin1String(aWhat), QString::fromUtf8(e.what()))));
        }
    }
}

void tst_DatasetStorageCorruption::everyTruncation_data()
{
    // The files as this code writes them: no byte of them can be missed.
    QTest::addColumn<QByteArray>("data");
    // The fixtures themselves are left out, because a hand-made file may end in white space that
    // can be cut off without harm.
    for (auto it = FSamples.cbegin(); it != FSamples.cend(); ++it) {
        if (it.key().contains(QStringLiteral("changes")))
            QTest::newRow(qPrintable(it.key())) << it.value();
    }
}

void tst_DatasetStorageCorruption::everyTruncation()
{
    QFETCH(QByteArray, data);
    // Length 0 is the empty stream and the last one lacks a single byte. The complete stream is
    // not tried, since here a successful load is the failure.
    for (qsizetype length = 0; length < data.size(); ++length) {
        TMemTable table;
        try {
            table.LoadFromBytes(data.left(length));
            QFAIL(qPrintable(QStringLiteral("cut at %1 loaded").arg(length)));
        } catch (const EDatasetStorage &e) {
            QVERIFY(!table.Active());
            QVERIFY(!e.Message().isEmpty());
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("cut at %1: unexpected error %2")
                                 .arg(length)
                                 .arg(QString::fromUtf8(e.what()))));
        }
    }
}

void tst_DatasetStorageCorruption::seededCorruptions_data()
{
    QTest::addColumn<QByteArray>("data");
    for (auto it = FSamples.cbegin(); it != FSamples.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value();
}

void tst_DatasetStorageCorruption::seededCorruptions()
{
    QFETCH(QByteArray, data);
    // The seed is fixed and the generator starts afresh for every sample, so a round named in a
    // failure message gives the same bytes again on the next run.
    QRandomGenerator random(20251214);
    for (int round = 0; round < 600; ++round) {
        // A fresh copy per round, so damage does not pile up from one round to the next.
        QByteArray bad = data;
        // Gives 0 to 4. There is no case 4; it falls to default.
        const int kind = random.bounded(5);
        const auto at = [&] { return qsizetype(random.bounded(quint32(bad.size()))); };
        switch (kind) {
        case 0: // a few bytes flipped
            for (int i = random.bounded(1, 5); i > 0; --i)
                bad[at()] = char(bad[at()] ^ char(1 << random.bounded(8)));
            break;
        case 1: // random bytes
            for (int i = random.bounded(1, 8); i > 0; --i)
                bad[at()] = char(random.bounded(256));
            break;
        case 2: { // a huge or negative length or offset
            const qint32 values[] = {0x7FFFFFFF, -1, qint32(0x80000000), 0x10000, 1 << 30};
            const qint32 value = qToLittleEndian(values[random.bounded(5)]);
            // Keeps all four bytes inside the array when the position drawn lies within the last
            // three bytes.
            const qsizetype pos = std::min(at(), bad.size() - 4);
            memcpy(bad.data() + pos, &value, 4);
            break;
        }
        case 3: { // a piece cut out
            const qsizetype pos = at();
            // Takes 1 to 63 bytes, fewer near the end, where remove stops at the last byte.
            bad.remove(pos, random.bounded(1, 64));
            break;
        }
        default: { // a piece repeated
            const qsizetype pos = at();
            bad.insert(pos, bad.mid(pos, random.bounded(1, 64)));
            break;
        }
        }
        Feed(bad, "round " + QByteArray::number(round));
    }
}

void tst_DatasetStorageCorruption::hugeLengthsAndCounts()
{
    // A text length far beyond the file, in the first text property (the table's name).
    QByteArray binary = FSamples.value(QStringLiteral("Billets changes.mtb"));
    // The name in UTF-16LE: 7 letters, 14 bytes. The length is passed explicitly because the
    // literal contains zeros and would otherwise end after the first letter.
    const qsizetype name = binary.indexOf(QByteArray("B\0i\0l\0l\0e\0t\0s\0", 14));
    // The 12 header bytes and the 4 bytes of the text's length come before the name. A failed
    // search gives -1 and stops here, before the memcpy below would write in front of the buffer.
    QVERIFY(name > 16);
    const qint32 huge = qToLittleEndian(qint32(0x7FFFFFF0));
    memcpy(binary.data() + name - 4, &huge, 4);
    TMemTable table;
    QVERIFY_THROWS_EXCEPTION(EDatasetStorage, table.LoadFromBytes(binary));
    // A dictionary offset past the end, and one inside the header.
    for (qint32 offset : {qint32(0x7FFFFFFF), 4, -12}) {
        QByteArray bad = FSamples.value(QStringLiteral("Billets changes.mtb"));
        const qint32 le = qToLittleEndian(offset);
        memcpy(bad.data() + 8, &le, 4);
        QVERIFY_THROWS_EXCEPTION(EDatasetStorage, table.LoadFromBytes(bad));
    }
    // Many empty rows of a wide table: more slots than the stream's size allows.
    QByteArray rows;
    // 200000 rows of 300 columns would need 60 million values, while the stream is only some 600
    // KB long. The reader has to refuse before making room for them.
    for (int i = 0; i < 200000; ++i)
        rows += "{},";
    // A trailing comma would raise a syntax error and hide the one under test.
    rows.chop(1);
    QByteArray columns;
    for (int i = 0; i < 300; ++i)
        columns += "{\"Name\":\"C" + QByteArray::number(i) + "\",\"DataType\":\"Int32\"},";
    columns.chop(1);
    const QByteArray wide = "{\"FDBS\":{\"Manager\":{\"TableList\":[{\"ColumnList\":[" + columns +
                            "],\"RowList\":[" + rows + "]}]}}}";
    try {
        table.LoadFromBytes(wide);
        QFAIL("no error");
    } catch (const EDatasetStorage &e) {
        // The word for size shows that the limit stopped the load and not some other error.
        QVERIFY2(e.Message().contains(QStringLiteral("taille")), qPrintable(e.Message()));
    }
}

void tst_DatasetStorageCorruption::messagesAreFrench_data()
{
    // Each action runs on the ticket table, loaded; the message is what the user reads.
    QTest::addColumn<TTableAction>("action");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("ending");
    const QByteArray binary = FSamples.value(QStringLiteral("Billets changes.mtb"));
    QByteArray json = FSamples.value(QStringLiteral("Billets.json"));
    const qsizetype type = json.indexOf("\"Int32\"");
    QVERIFY(type > 0);
    json.remove(type, 1);
    // Even one missing byte at the very end has to be noticed.
    QTest::newRow("truncated binary stream")
        << TTableAction([binary](TMemTable &t) { t.LoadFromBytes(binary.chopped(1)); })
        << QStringLiteral("Flux de données binaire invalide à l'octet ")
        << QStringLiteral(" : fin des données inattendue");
    QTest::newRow("corrupt JSON stream")
        << TTableAction([json](TMemTable &t) { t.LoadFromBytes(json); })
        << QStringLiteral("Flux de données JSON invalide à l'octet %1 : ").arg(type)
        << QStringLiteral("valeur invalide");
    // The text has 8 characters, so position 9 is the one just after it, counted from 1. In the
    // next case 18 characters give 19.
    QTest::newRow("malformed filter") << TTableAction([](TMemTable &t) {
        t.SetFilter(QStringLiteral("DoorID >"));
        t.SetFiltered(true);
    }) << QStringLiteral("Erreur dans le filtre « DoorID > » à la position 9 : ")
                                      << QStringLiteral("valeur attendue avant la fin");
    // A filter text with markers in it comes out as typed.
    QTest::newRow("malformed filter naming markers") << TTableAction([](TMemTable &t) {
        t.SetFilter(QStringLiteral("Vendeur = '%2' AND"));
        t.SetFiltered(true);
    }) << QStringLiteral("Erreur dans le filtre « Vendeur = '%2' AND » à la position 19 : ")
                                                     << QStringLiteral("valeur attendue avant la fin");
    // The whole message is given as the opening. The ending is empty, which matches anything.
    QTest::newRow("operation on a closed table") << TTableAction([](TMemTable &t) {
        t.Close();
        t.Append();
    }) << QStringLiteral("Billets : opération impossible sur une table fermée")
                                                 << QString();
}

void tst_DatasetStorageCorruption::messagesAreFrench()
{
    QFETCH(TTableAction, action);
    QFETCH(QString, opening);
    QFETCH(QString, ending);
    // Matches whole words only, so the French "invalide" and "inattendue" pass although they
    // contain "invalid" and "end". The Unicode option makes accented letters count as part of a
    // word; without it an accent would look like a word boundary.
    static const QRegularExpression english(
        QStringLiteral("\\b(invalid|unexpected|expected|error|stream|byte|end|data|cannot|closed|not|found|"
                       "missing|value|at|of|the)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    TMemTable table;
    // Every action gets its own freshly loaded table, so a filter or a closed state does not carry
    // over to the next one.
    table.LoadFromBytes(FSamples.value(QStringLiteral("Billets.json")));
    try {
        action(table);
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY2(e.Message().startsWith(opening), qPrintable(e.Message()));
        QVERIFY2(e.Message().endsWith(ending), qPrintable(e.Message()));
        QVERIFY2(!english.match(e.Message()).hasMatch(), qPrintable(e.Message()));
    }
}

// Runs without a GUI application, as the tests only handle data in memory and files.
QTEST_GUILESS_MAIN(tst_DatasetStorageCorruption)
#include "tst_DatasetStorageCorruption.moc"
