// Files written whole or not at all: a write cut short by a file-size limit, through the memory
// tables' writer and the settings writer, leaves the earlier file byte for byte as it was and
// raises with the system's reason; a file set aside is never renamed over another.
#include "platform/Exception.h"
#include "platform/files/TWholeFile.h"
#include "platform/ini/TIniFile.h"
#include "platform/memtable/TMemTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadBytes(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int Mode(const QString &aPath)
{
    struct stat st = {};
    return stat(QFile::encodeName(aPath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// While it lives, this process may not write a file past aBytes: a write beyond fails with
// EFBIG instead of killing the process, as a full disk fails it with ENOSPC.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t aBytes)
    {
        getrlimit(RLIMIT_FSIZE, &FBefore);
        FSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FBefore;
        limit.rlim_cur = aBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FBefore);
        std::signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FBefore = {};
    void (*FSignal)(int) = nullptr;
};

// A table of aRows rows of a few text and number columns.
void FillTable(TMemTable &aTable, int aRows, const QString &aText)
{
    aTable.AddField(u"BilletNo"_s, TFieldType::Integer);
    aTable.AddField(u"AcheteurNomComplet"_s, TFieldType::String, 100);
    aTable.AddField(u"Vendeur"_s, TFieldType::String, 100);
    aTable.Open();
    for (int row = 0; row < aRows; ++row) {
        aTable.Append();
        aTable.FieldByName(u"BilletNo"_s)->SetAsInteger(row);
        aTable.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(aText + QString::number(row));
        aTable.FieldByName(u"Vendeur"_s)->SetAsString(u"Amélie Tremblay"_s);
        aTable.Post();
    }
}

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;

private slots:
    // The earlier file is 1 KB or so; the new content is cut at the limit, a little above it:
    // a small one goes through the file device's buffer, a large one straight to the disk.
    void saveCutShortLeavesTheEarlierFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("rows");
        QTest::newRow("memory table, small") << u"table"_s << 40;
        QTest::newRow("memory table, large") << u"table"_s << 20000;
        QTest::newRow("settings, small") << u"settings"_s << 40;
        QTest::newRow("settings, large") << u"settings"_s << 20000;
    }

    void saveCutShortLeavesTheEarlierFile()
    {
        QFETCH(QString, writer);
        QFETCH(int, rows);
        const QString path = FDir.filePath(writer == u"table" ? u"Billets.mtb"_s : u"Wicketeer.INI"_s);
        const auto save = [&](int aRows, const QString &aText) {
            if (writer == u"table") {
                TMemTable table;
                FillTable(table, aRows, aText);
                table.SaveToFile(path);
            } else {
                TIniFile ini(path);
                for (int row = 0; row < aRows; ++row)
                    ini.WriteString(u"Billets"_s, u"B%1"_s.arg(row), aText + QString::number(row));
                ini.UpdateFile();
            }
        };
        save(12, u"Avant, un texte assez long "_s);
        const QByteArray before = ReadBytes(path);
        QVERIFY(before.size() > 200);

        QString raised;
        {
            const TFileSizeLimit limit(rlim_t(before.size()) + 100);
            try {
                save(rows, u"Après "_s);
            } catch (const EInOutError &error) {
                raised = error.Message();
            }
        }
        QCOMPARE(raised, u"Impossible d'écrire le fichier %1 : le fichier dépasse la taille permise."_s.arg(
                             QDir::toNativeSeparators(path)));
        QCOMPARE(ReadBytes(path), before);
        // Nothing of the cut file is left beside it.
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QFile::remove(path);
    }

    // Within the limit, the file is replaced whole: the same bytes as the table's own stream,
    // readable by its owner only.
    void saveWithinTheLimitReplacesTheFile()
    {
        const QString path = FDir.filePath(u"Membres.mtb"_s);
        TMemTable first;
        FillTable(first, 3, u"Un "_s);
        first.SaveToFile(path);
        TMemTable table;
        FillTable(table, 300, u"Deux "_s);
        {
            const TFileSizeLimit limit(1 << 20);
            table.SaveToFile(path);
        }
        QCOMPARE(ReadBytes(path), table.SaveToBytes());
        QCOMPARE(Mode(path), 0600);
    }

    void reasonsAreToldInFrench_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full") << ENOSPC << u"plus de place sur le disque"_s;
        QTest::newRow("read-only disk") << EROFS << u"le disque est en lecture seule"_s;
        QTest::newRow("input-output error") << EIO << u"erreur d'entrée-sortie du disque"_s;
    }

    void reasonsAreToldInFrench()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(TWholeFile::SystemReason(error), reason);
        // As Qt words it.
        QCOMPARE(TWholeFile::SystemReason(qt_error_string(error)), reason);
    }

    // A file set aside takes the first free name: the files set aside before stay as they were.
    void setAsideNeverRenamesOverAFile()
    {
        const QString path = FDir.filePath(u"VentesEnAttente.mtb"_s);
        QStringList aside;
        for (const QByteArray &content : {QByteArray("un"), QByteArray("deux"), QByteArray("trois")}) {
            TWholeFile::Write(path, content);
            aside.append(TWholeFile::SetAside(path, u"illisible-2026-12-18"_s));
        }
        QCOMPARE(aside, (QStringList{path + u".illisible-2026-12-18"_s, path + u".illisible-2026-12-18-2"_s,
                                     path + u".illisible-2026-12-18-3"_s}));
        QCOMPARE(ReadBytes(aside.at(0)), QByteArray("un"));
        QCOMPARE(ReadBytes(aside.at(2)), QByteArray("trois"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(TWholeFile::SetAside(path, u"illisible"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_TWholeFile.moc"
