// Damaged stored languages ("ResourcesBin") and damaged language files: every truncation and
// many seeded corruptions raise a clear error, never crash and leave the component off;
// run under AddressSanitizer and UndefinedBehaviorSanitizer in the sanitizer build.
#include "TLanguageFixtures.h"

#include "core/translation/uLingroveManager.h"
#include "platform/memtable/EDatabaseError.h"
#include "platform/memtable/EDatasetStorage.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TScriptedPrompts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;
using namespace LanguageFixtures;

namespace {

// The accented letter in the second row puts a non-ASCII character into the table, yet one that
// the single-byte columns can hold.
const TRows Rows = {{u"frmChooseClub.sbutOK.Text"_s, u"Continuer"_s}, {u"1019"_s, u"Billet payé"_s}};

QByteArray ValidBlob()
{
    return TStoredLanguages::Write({Stored(u"EN"_s, Rows), Stored(u"FR"_s, Rows)});
}

QByteArray Int32(qint32 aValue)
{
    // The byte order is fixed whatever the host: Int32(2) gives 02 00 00 00 and Int32(-1) gives
    // four FF bytes.
    QByteArray bytes(4, '\0');
    qToLittleEndian(aValue, bytes.data());
    return bytes;
}

// The outcome of reading aBlob: read whole or refused with EDatasetStorage; anything else
// fails the test.
bool Reads(const QByteArray &aBlob)
{
    // Only EDatasetStorage is caught, so another exception leaves the function and fails the
    // calling test. The empty message ends the program with qFatal because QVERIFY returns without
    // a value and cannot be used in a function returning bool.
    try {
        TStoredLanguages::Read(aBlob);
        return true;
    } catch (const EDatasetStorage &error) {
        if (error.Message().isEmpty())
            qFatal("an empty message");
        return false;
    }
}

} // namespace

class TestDamagedLanguageTables : public QObject
{
    Q_OBJECT

private:
    // Not owned: SetPrompts takes the object over in init(), and the pointer is kept only to read
    // the records. It must not be used after cleanup().
    TScriptedPrompts *FPrompts = nullptr;

private slots:
    void init()
    {
        FPrompts = new TScriptedPrompts;
        SetPrompts(std::unique_ptr<IPrompts>(FPrompts));
    }

    void cleanup() { SetPrompts(nullptr); }

    void everyTruncationOfResourcesBinIsRefused()
    {
        const QByteArray blob = ValidBlob();
        QVERIFY(Reads(blob));
        // The sizes run from 0, the empty blob, to one byte short of the whole. The failing size
        // is printed as the message.
        for (qsizetype size = 0; size < blob.size(); ++size)
            QVERIFY2(!Reads(blob.left(size)), qPrintable(QString::number(size)));
        // One byte too many is refused as well, so the reader must end exactly at the end of the
        // blob.
        QVERIFY(!Reads(blob + '\0'));
    }

    void damagedCountsAndSizes_data()
    {
        QTest::addColumn<QByteArray>("blob");
        // The rows spell out the layout: a count of languages, then for each one the code length
        // in UTF-16 units, the code, the table size and the table. "EN" thus has length 2 but
        // takes four bytes, and needs an explicit size because the literal contains zero bytes.
        QTest::newRow("negative count") << Int32(-1);
        QTest::newRow("huge count") << Int32(0x7FFFFFFF) + Int32(2) + QByteArray("E\0N\0", 4) + Int32(0);
        QTest::newRow("negative code length") << Int32(1) + Int32(-2) + Int32(0);
        QTest::newRow("huge code length") << Int32(1) + Int32(0x7FFFFFFF) + Int32(0);
        QTest::newRow("negative table size") << Int32(1) + Int32(2) + QByteArray("E\0N\0", 4) + Int32(-5);
        // The size is 15 below the largest qint32, so adding 16 or more to it in 32 bits would
        // overflow instead of exceeding the blob size.
        QTest::newRow("huge table size") << Int32(1) + Int32(2) + QByteArray("E\0N\0", 4) + Int32(0x7FFFFFF0);
    }

    void damagedCountsAndSizes()
    {
        QFETCH(QByteArray, blob);
        TLingroveManager manager;
        QVERIFY_THROWS_EXCEPTION(EDatasetStorage, manager.ReadResourcesBin(blob));
        QVERIFY(manager.StoredLanguages().isEmpty());
    }

    void seededCorruptionsOfResourcesBin()
    {
        const QByteArray blob = ValidBlob();
        // The fixed seed repeats the same damage on every run, so a failing round can be
        // reproduced.
        QRandomGenerator random(20261217);
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = blob;
            // bounded(4) gives 0 to 3, hence one to four changes. A change may hit the same byte
            // twice or write the value already there, so a round can leave the blob intact; both
            // outcomes are therefore accepted below.
            const int changes = 1 + int(random.bounded(4));
            for (int change = 0; change < changes; ++change)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            TLingroveManager manager;
            try {
                manager.ReadResourcesBin(damaged);
            } catch (const EDatasetStorage &) {
                // A refusal must not leave the languages read before the damaged spot behind.
                QVERIFY(manager.StoredLanguages().isEmpty());
                continue;
            }
            // Read whole, the damage may sit in a table: switching on then either loads it or
            // stays off, without a word.
            manager.SetDefaultLangCode(u"EN"_s);
            // Outside the try block on purpose of the check: an exception from switching on would
            // fail the test here.
            manager.SetActive(true);
            if (manager.Active())
                manager.GetCompLang(u"frmChooseClub.sbutOK.Text"_s, u"x"_s, false);
        }
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void damagedStoredTableLeavesTheComponentOff()
    {
        TLingroveManager manager;
        // The container is well formed and only the table inside it is cut short, so
        // ReadResourcesBin succeeds and the damage is met when the component is switched on.
        manager.ReadResourcesBin(TStoredLanguages::Write({{u"EN"_s, QByteArray("ADBS\x0b\0\0\0", 8)}}));
        manager.SetDefaultLangCode(u"EN"_s);
        manager.SetActive(true);
        QVERIFY(!manager.Active());
        // The default code must not be taken over as the current one when its table could not be
        // loaded.
        QVERIFY(manager.CurrentLangCode().isEmpty());
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void damagedLanguageFilesRaise()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"Quillora_DE.lgvlang"_s);
        const QByteArray table = TableBytes(Rows);
        QRandomGenerator random(17122026);
        int refused = 0;
        for (int round = 0; round < 1500; ++round) {
            QByteArray damaged = table;
            // The first rounds cut the table to 0, 1, 2 and so on bytes, the later ones overwrite
            // three bytes. With a table of 400 bytes, rounds 0 to 399 would truncate and 400 to
            // 1499 corrupt.
            if (round < table.size()) {
                damaged.truncate(round);
            } else {
                for (int change = 0; change < 3; ++change)
                    damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
            // Closing flushes the buffered bytes, so the component reads the complete damaged
            // file.
            file.close();

            // A new component each round keeps a table loaded earlier from hiding a failure.
            TLingroveManager manager;
            manager.SetSearchPathAtRunTime(folder.path());
            manager.SetFilesNamePrefix(u"Quillora_"_s);
            manager.SetCurrentLangCode(u"DE"_s);
            try {
                // A damaged file raises, unlike a damaged stored table, which leaves the component
                // off silently.
                manager.SetActive(true);
            } catch (const Exception &error) {
                QVERIFY(!error.Message().isEmpty());
                QVERIFY(!manager.Active());
                // While the component is off, a lookup raises instead of returning a text.
                QVERIFY_THROWS_EXCEPTION(EDatabaseError, manager.GetCompLang(u"1019"_s, u"x"_s, false));
                ++refused;
                continue;
            }
            QVERIFY(manager.Active());
        }
        // There are as many truncation rounds as table bytes, so refusing them all reaches this
        // count; refused corruptions only add to it. The table must not outgrow the 1500 rounds,
        // or the count could not be reached.
        QVERIFY(refused >= table.size());
        QVERIFY(FPrompts->Records().isEmpty());
    }

    void duplicateIdInALanguageFileIsRefused()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The fixture saves both rows without complaint; the refusal comes when the file is
        // loaded.
        WriteLanguageFile(folder.filePath(u"Quillora_DE.lgvlang"_s),
                          {{u"1019"_s, u"a"_s}, {u"1019"_s, u"b"_s}});
        TLingroveManager manager;
        manager.SetSearchPathAtRunTime(folder.path());
        manager.SetFilesNamePrefix(u"Quillora_"_s);
        manager.SetCurrentLangCode(u"DE"_s);
        QVERIFY_THROWS_EXCEPTION(EDatasetStorage, manager.SetActive(true));
        QVERIFY(!manager.Active());
    }
};

QTEST_GUILESS_MAIN(TestDamagedLanguageTables)
#include "tst_DamagedLanguageTables.moc"
