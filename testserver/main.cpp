// clubtestserver: the local HTTPS club server for the demo and for tests that need a
// separate process. First output line: "port=<port> ca=<CA file>"; with a seed, a second
// one: "fundraising=<the seeded club's current fund raising>".

#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"
#include "testserver/TSeedRegistry.h"
#include "testserver/TServerModules.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to [1] and the event loop watches [0]. Global, because a signal
// handler is given no context of its own.
int SignalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so
// quit() cannot be called here. The byte only wakes the loop; its value is not used.
void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto written = ::write(SignalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the event loop from the main thread, so the server closes its
// databases and sockets normally.
void QuitOnSignals(QCoreApplication &aApp)
{
    // Without the pair no handlers are installed, and both signals keep their default action of
    // ending the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &aApp);
    QObject::connect(notifier, &QSocketNotifier::activated, &aApp, [&aApp] {
        char c;
        // The byte has to be taken out, or the socket stays readable and the notifier fires again.
        [[maybe_unused]] const auto got = ::read(SignalPipe[0], &c, 1);
        aApp.quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    // Installed last, when the pair and the notifier exist, so the handler has a valid descriptor
    // to write to.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

// Returns 2 for an invalid port, 1 when the setup raises an Exception, and otherwise the event
// loop's result. Modules and seed data go in before Start(), so a client that has read the port
// line finds the server filled.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("clubtestserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local HTTPS club server backed by SQLite (tests and the demo)."));
    parser.addHelpOption();
    const QCommandLineOption dataOption(
        QStringLiteral("data"), QStringLiteral("Data folder (default: a temporary folder removed at exit)."),
        QStringLiteral("folder"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0 = any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("Fill a club database with a named data set (demo, empty)."),
        QStringLiteral("name"));
    const QCommandLineOption tenantOption(QStringLiteral("tenant"),
                                          QStringLiteral("Database name the seed fills (default: demo)."),
                                          QStringLiteral("name"), QStringLiteral("demo"));
    const QCommandLineOption certOption(QStringLiteral("certs"),
                                        QStringLiteral("Folder with ca.pem, server.pem and server.key."),
                                        QStringLiteral("folder"), QStringLiteral(BRENMOOR_DEFAULT_CERT_DIR));
    const QCommandLineOption idleOption(
        QStringLiteral("close-idle-ms"),
        QStringLiteral("Close a kept-alive connection once idle that long, as web servers do (0 = never)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({dataOption, portOption, seedOption, tenantOption, certOption, idleOption});
    // Prints the help or reports an unknown option and then ends the process itself, so the code
    // below sees only valid options.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The upper limit keeps the cast to quint16 from wrapping: 65536 would turn into 0, which
    // means any free port.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "clubtestserver: invalid port\n");
        return 2;
    }

    // Declared outside the try block, so it is destroyed after the server and the folder is
    // removed only once the server is gone. It is also made when --data is given, and then stays
    // empty.
    QTemporaryDir temporary;
    TTestServerConfig config;
    config.DataFolder = parser.isSet(dataOption) ? parser.value(dataOption) : temporary.path();
    config.CertFolder = parser.value(certOption);
    config.Port = quint16(port);
    config.ConnectionPassword = TDeployment::Values().ConnectionPassword;
    if (config.ConnectionPassword.isEmpty())
        std::fprintf(stderr, "clubtestserver: no connection password in the deployment configuration; "
                             "the connection account cannot log in\n");

    try {
        QDir().mkpath(config.DataFolder);
        TTestServer server(config);
        // Text that is not a number converts to 0, which leaves idle closing off.
        server.SetIdleCloseMs(parser.value(idleOption).toInt());
        TServerModules::Install(server);
        if (parser.isSet(seedOption))
            TSeedRegistry::Run(parser.value(seedOption), server, parser.value(tenantOption));
        // The returned port is the one to print, since the configured one may be 0.
        const quint16 listening = server.Start();
        std::printf("port=%u ca=%s\n", unsigned(listening),
                    qPrintable(QDir::toNativeSeparators(server.CAFile())));
        // The seeded club's current fund raising, for the settings files the demo writes:
        // the statistics program keeps the one its file names.
        if (parser.isSet(seedOption)) {
            const QString fundRaising =
                TSql::Scalar(server.Tenants().Tenant(parser.value(tenantOption)),
                             QStringLiteral("SELECT CurrentFundRaising FROM Settings ORDER BY Id LIMIT 1"))
                    .toString();
            std::printf("fundraising=%s\n", fundRaising.toUtf8().constData());
        }
        // Output to a pipe is usually held in a buffer, so without this a parent process waiting
        // for the port line could wait until the server exits.
        std::fflush(stdout);
        QuitOnSignals(app);
        return app.exec();
    } catch (const Exception &e) {
        std::fprintf(stderr, "clubtestserver: %s\n", qPrintable(e.Message()));
        return 1;
    }
}
