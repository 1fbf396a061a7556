/*
 * Checks deployment settings read from the INI file that the BRENMOOR_DEPLOYMENT variable names.
 * The values are shared by the whole process, so a case sets the variable, calls Reload and only
 * then looks at Values. Values that are absent or unusable fall back to defaults, and SetValues
 * puts values in place without a file.
 */
#include "platform/ini/TDeployment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTDeployment : public QObject
{
    Q_OBJECT

private:
    // One folder serves all the cases and goes away with the test object, so the fixtures have
    // different names.
    QTemporaryDir FDir;

    // Returns the full path, ready for the environment variable. Truncation matters where several
    // data rows write the same name.
    QString WriteFile(const QString &aName, const QByteArray &aBytes)
    {
        const QString path = FDir.filePath(aName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(aBytes) != aBytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    // Only the variable is cleared. Nothing here resets the loaded values, so a case that reads
    // them must first call Reload or SetValues.
    void cleanup() { qunsetenv("BRENMOOR_DEPLOYMENT"); }

    void valuesComeFromTheNamedFile()
    {
        // DefaultHost has blanks around the equals sign and at the end of its line; the expected
        // value has none.
        const QString path = WriteFile(QStringLiteral("deployment.ini"), "[Deployment]\n"
                                                                         "DefaultHost = club.example.test \n"
                                                                         "HostName=www.example.test\n"
                                                                         "ClubDomain=.clubs.example.test\n"
                                                                         "ConnectionPassword=a1b2c3d4e5f6\n"
                                                                         "CAFile=certs/ca.pem\n"
                                                                         "RequestTimeout=12\n"
                                                                         "RightsBypassUser=Jean Admin\n");
        // The variable must be set before Reload, which looks for the file through it.
        qputenv("BRENMOOR_DEPLOYMENT", QFile::encodeName(path));
        TDeployment::Reload();
        QCOMPARE(TDeployment::FilePath(), path);
        const TDeploymentValues &v = TDeployment::Values();
        QCOMPARE(v.DefaultHost, QStringLiteral("club.example.test"));
        QCOMPARE(v.HostName, QStringLiteral("www.example.test"));
        QCOMPARE(v.ClubDomain, QStringLiteral(".clubs.example.test"));
        QCOMPARE(v.ConnectionPassword, QStringLiteral("a1b2c3d4e5f6"));
        // A relative certificate file is found beside the deployment file, not in the working folder.
        QCOMPARE(v.CAFile, QDir(FDir.path()).absoluteFilePath(QStringLiteral("certs/ca.pem")));
        // The file gives seconds and the field holds milliseconds: 12 becomes 12000.
        QCOMPARE(v.RequestTimeoutMs, 12000);
        QCOMPARE(v.RightsBypassUser, QStringLiteral("Jean Admin"));
    }

    void missingOrUnusableValuesGiveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty file") << QByteArray();
        // The keys have known names but stand in another section. If the section were ignored, the
        // host would be "x" and the timeout 5000.
        QTest::newRow("other section") << QByteArray("[Other]\nDefaultHost=x\nRequestTimeout=5\n");
        QTest::newRow("timeout not a number") << QByteArray("[Deployment]\nRequestTimeout=soon\n");
        // Zero is a number but not a usable timeout, so it gives the same 30000 ms as a word or a
        // missing key.
        QTest::newRow("timeout zero") << QByteArray("[Deployment]\nRequestTimeout=0\n");
    }

    void missingOrUnusableValuesGiveTheDefaults()
    {
        QFETCH(QByteArray, content);
        qputenv("BRENMOOR_DEPLOYMENT", QFile::encodeName(WriteFile(QStringLiteral("partial.ini"), content)));
        TDeployment::Reload();
        const TDeploymentValues &v = TDeployment::Values();
        QVERIFY(v.DefaultHost.isEmpty());
        QVERIFY(v.ConnectionPassword.isEmpty());
        QVERIFY(v.CAFile.isEmpty());
        QCOMPARE(v.RequestTimeoutMs, 30000);
        QVERIFY(v.RightsBypassUser.isEmpty());
    }

    void aNamedFileThatDoesNotExistGivesNoFile()
    {
        // The variable names a path where no file was written. FilePath then answers empty instead
        // of that path, and Reload gives an empty host without raising.
        qputenv("BRENMOOR_DEPLOYMENT", QFile::encodeName(FDir.filePath(QStringLiteral("absent.ini"))));
        QVERIFY(TDeployment::FilePath().isEmpty());
        TDeployment::Reload();
        QVERIFY(TDeployment::Values().DefaultHost.isEmpty());
    }

    void setValuesReplacesTheFile()
    {
        TDeploymentValues v;
        v.DefaultHost = QStringLiteral("127.0.0.1:4443");
        // No Reload follows, so the host read next can only come from the values just set.
        TDeployment::SetValues(v);
        QCOMPARE(TDeployment::Values().DefaultHost, QStringLiteral("127.0.0.1:4443"));
    }
};

QTEST_GUILESS_MAIN(TestTDeployment)
#include "tst_TDeployment.moc"
