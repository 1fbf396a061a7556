// The Wicketeer program as a process: how it ends on a first run answered No and when the
// club server cannot be reached at start-up.
#include "core/settings/uINIOperation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

class TestWicketeerProgram : public QObject
{
    Q_OBJECT

private:
    struct TRun
    {
        int ExitCode = -1;
        QString Errors;
    };

    // Runs Wicketeer with its data under aHome and the smoke-run prompts, which answer No.
    TRun RunProgram(const QTemporaryDir &aHome, const QString &aDeployment = QString())
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, aHome.path());
        environment.insert(u"XDG_DATA_HOME"_s, aHome.filePath(u"data"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"BRENMOOR_NONINTERACTIVE"_s, u"1"_s);
        environment.insert(u"BRENMOOR_DEPLOYMENT"_s,
                           aDeployment.isEmpty() ? aHome.filePath(u"none.ini"_s) : aDeployment);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WICKETEER_PROGRAM), {});
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
        }
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardError())};
    }

    // The program's settings paths under aHome, as the program computes them.
    void UseHome(const QTemporaryDir &aHome)
    {
        qputenv("XDG_DATA_HOME", aHome.filePath(u"data"_s).toUtf8());
        QCoreApplication::setApplicationName(u"Wicketeer"_s);
        ini::ComputeSettingsPaths();
    }

private slots:
    void firstRunAnsweredNo()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const TRun run = RunProgram(home);
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Errors.contains(u"Fichier INI non trouvé !"_s), qPrintable(run.Errors));
        UseHome(home);
        QVERIFY(QFileInfo(ini::DataFolder).isDir());
        QVERIFY(!QFile::exists(ini::IniFilePath));
    }

    void unreachableServerEndsWithCode217()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString deployment = home.filePath(u"deployment.ini"_s);
        QFile file(deployment);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Deployment]\nDefaultHost=127.0.0.1:1\nConnectionPassword=x1y2z3\nRequestTimeout=5\n");
        file.close();

        UseHome(home);
        QVERIFY(QDir().mkpath(ini::DataFolder));
        ini::ResetSettingsValues();
        UseHome(home);
        ini::BaseURL = u"127.0.0.1:1"_s; // nothing listens there
        ini::DBName = u"club42"_s;
        ini::WriteIniFile(ini::IniFilePath);

        const TRun run = RunProgram(home, deployment);
        QCOMPARE(run.ExitCode, 217);
        // The error is shown before the program ends.
        QVERIFY2(run.Errors.contains(u"127.0.0.1:1"_s), qPrintable(run.Errors));
    }
};

QTEST_GUILESS_MAIN(TestWicketeerProgram)
#include "tst_WicketeerProgram.moc"
