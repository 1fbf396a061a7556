/*
 * Checks text sealed into one line that starts with "dp1:", using a key kept in a file. That key
 * file is the state the cases share: init removes it, the first Protect of a non-empty text makes
 * it, and later calls use it again. Unprotect answers a value it cannot open with an empty string
 * and a warning, while Protect throws on a damaged key. Cases that replace or remove the key call
 * Protect first, so that there is a sealed value to open.
 */
#include "platform/crypto/TDataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

class TestTDataProtection : public QObject
{
    Q_OBJECT

private:
    // Gives the permission bits with the set-id and sticky bits, or -1 when stat fails, which
    // equals no expected mode.
    static int Mode(const QString &aPath)
    {
        struct stat st = {};
        return stat(QFile::encodeName(aPath).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    // A file that cannot be opened reads as empty, so a comparison proves something only when the
    // expected bytes are not empty.
    static QByteArray ReadBytes(const QString &aPath)
    {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The folder must exist already, through an earlier Protect or mkpath, because opening a file
    // makes no folder. A failure ends the whole run, as the case would otherwise test the wrong
    // key.
    static void WriteKey(const QByteArray &aBytes)
    {
        QFile file(TDataProtection::KeyFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
            qFatal("cannot write the key fixture");
    }

    static void ExpectUnprotectWarning()
    {
        // ignoreMessage also fails the case when no matching warning arrives, so this both expects
        // the warning and keeps it out of the log. It must come before the call that warns.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("n'a pas pu être déchiffrée")));
    }

private slots:
    // This deletes the file at KeyFilePath, which lies under the user's generic data location, so
    // the run needs a data root whose key may be lost.
    void init()
    {
        // Each case starts with no key, as on a first run.
        QFile::remove(TDataProtection::KeyFilePath());
    }

    void keyFileLivesInTheDataRoot()
    {
        QCOMPARE(TDataProtection::KeyFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/Brenmoor/protection.key"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::newRow("password") << QStringLiteral("S3cr3t-pw");
        QTest::newRow("accents and symbols") << QStringLiteral("Pâques=;,\"' \U0001F600");
        // Long enough that Base64 wrapped at 76 characters would need several lines, which the
        // line break check in roundTrip would catch.
        QTest::newRow("long") << QString(300, QLatin1Char('x'));
        // Clear text that happens to begin with the prefix must still be sealed, not taken for a
        // value already protected.
        QTest::newRow("prefix-like") << QStringLiteral("dp1:not really");
    }

    void roundTrip()
    {
        QFETCH(QString, clear);
        const QString stored = TDataProtection::Protect(clear);
        QVERIFY(stored.startsWith(QLatin1String("dp1:")));
        QVERIFY(TDataProtection::IsProtected(stored));
        QVERIFY(!stored.contains(clear));
        // One line: it is kept in INI lines.
        QVERIFY(!stored.contains(QLatin1Char('\n')) && !stored.contains(QLatin1Char('\r')));
        QCOMPARE(TDataProtection::Unprotect(stored), clear);
    }

    void eachProtectionUsesAFreshNonce()
    {
        // Both calls use the same text and the same key, so only a value that changes from call to
        // call can make the results differ.
        const QString a = TDataProtection::Protect(QStringLiteral("same"));
        const QString b = TDataProtection::Protect(QStringLiteral("same"));
        QVERIFY(a != b);
        QCOMPARE(TDataProtection::Unprotect(a), TDataProtection::Unprotect(b));
    }

    void emptyStaysEmpty()
    {
        QCOMPARE(TDataProtection::Protect(QString()), QString());
        QCOMPARE(TDataProtection::Unprotect(QString()), QString());
        QVERIFY(!QFile::exists(TDataProtection::KeyFilePath())); // no secret, no key
    }

    void keyIsMadeForItsOwnerOnlyAndKept()
    {
        const QString stored = TDataProtection::Protect(QStringLiteral("pw"));
        const QString path = TDataProtection::KeyFilePath();
        QCOMPARE(QFileInfo(path).size(), 32);
        QCOMPARE(Mode(path), 0600);
        // init removes the key file but not its folder, so the folder seen here may have been made
        // by an earlier case.
        QCOMPARE(Mode(QFileInfo(path).absolutePath()), 0700);
        const QByteArray key = ReadBytes(path);
        // A second Protect must find the key and keep it. A new key would leave the value stored
        // above impossible to open.
        TDataProtection::Protect(QStringLiteral("again"));
        QCOMPARE(ReadBytes(path), key);
        QCOMPARE(TDataProtection::Unprotect(stored), QStringLiteral("pw"));
    }

    void legacyClearValueIsReadUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("clear") << QStringLiteral("hunter2");
        // The prefix is matched with its case, so "DP1:" marks a clear value that comes back as it
        // is.
        QTest::newRow("other case prefix") << QStringLiteral("DP1:abc");
        QTest::newRow("blank around") << QStringLiteral(" pass word ");
    }

    void legacyClearValueIsReadUnchanged()
    {
        QFETCH(QString, stored);
        QVERIFY(!TDataProtection::IsProtected(stored));
        QCOMPARE(TDataProtection::Unprotect(stored), stored);
    }

    void valueThatCannotBeOpenedReadsEmpty_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("other key") << QStringLiteral("key");
        QTest::newRow("changed byte") << QStringLiteral("byte");
        QTest::newRow("cut short") << QStringLiteral("short");
        QTest::newRow("not Base64") << QStringLiteral("base64");
        QTest::newRow("key missing") << QStringLiteral("nokey");
        QTest::newRow("key damaged") << QStringLiteral("badkey");
    }

    void valueThatCannotBeOpenedReadsEmpty()
    {
        QFETCH(QString, damage);
        const QString clear = QStringLiteral("S3cr3t-pw");
        // Protect comes before the damage because it also makes the key that some rows replace or
        // remove.
        QString stored = TDataProtection::Protect(clear);
        // Skips the four characters of "dp1:" to reach the sealed bytes.
        QByteArray sealed = QByteArray::fromBase64(stored.mid(4).toLatin1());
        if (damage == QLatin1String("key")) {
            WriteKey(QByteArray(32, 'k'));
        } else if (damage == QLatin1String("byte")) {
            // Flipping the lowest bit of one byte keeps the length and the Base64 form right, so
            // only a check of the content can notice it.
            sealed[14] = char(sealed.at(14) ^ 1);
            stored = QStringLiteral("dp1:") + QString::fromLatin1(sealed.toBase64());
        } else if (damage == QLatin1String("short")) {
            // The 20 bytes kept are encoded again, so the text is still good Base64 and only its
            // content is short.
            stored = QStringLiteral("dp1:") + QString::fromLatin1(sealed.left(20).toBase64());
        } else if (damage == QLatin1String("base64")) {
            // The clear text has a hyphen, which is outside the standard Base64 alphabet, and its
            // nine characters are not a multiple of four.
            stored = QStringLiteral("dp1:") + clear;
        } else if (damage == QLatin1String("nokey")) {
            QVERIFY(QFile::remove(TDataProtection::KeyFilePath()));
        } else if (damage == QLatin1String("badkey")) {
            // Nine bytes where the key has 32.
            WriteKey("too short");
        }
        ExpectUnprotectWarning();
        QCOMPARE(TDataProtection::Unprotect(stored), QString());
    }

    void warningDoesNotCarryTheValue()
    {
        const QString stored = TDataProtection::Protect(QStringLiteral("S3cr3t-pw"));
        WriteKey(QByteArray(32, 'k'));
        // The handler is a plain function pointer, so the lambda can capture nothing and needs a
        // static to write to. A static outlives the call, hence the clear.
        static QString seen;
        seen.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &aMessage) { seen += aMessage; });
        TDataProtection::Unprotect(stored);
        // Put back before the checks: a failed QVERIFY leaves the function at once, and later
        // messages would still go to this handler.
        qInstallMessageHandler(previous);
        // Without a warning the two checks below would pass on an empty text.
        QVERIFY(!seen.isEmpty());
        QVERIFY(!seen.contains(stored.mid(4, 10)));
        QVERIFY(!seen.contains(QLatin1String("S3cr3t")));
    }

    void damagedKeyIsNeverReplaced()
    {
        // When this case runs alone, no Protect has made the folder yet and WriteKey would fail.
        QVERIFY(QDir().mkpath(QFileInfo(TDataProtection::KeyFilePath()).absolutePath()));
        WriteKey("too short");
        // Protect must throw and not make a fresh key, since values sealed with the earlier key
        // could then no longer be opened even if that key were restored.
        QVERIFY_THROWS_EXCEPTION(EDataProtection, TDataProtection::Protect(QStringLiteral("pw")));
        QCOMPARE(ReadBytes(TDataProtection::KeyFilePath()), QByteArray("too short"));
    }
};

QTEST_GUILESS_MAIN(TestTDataProtection)
#include "tst_TDataProtection.moc"
