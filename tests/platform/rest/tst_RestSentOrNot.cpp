// Whether a change reached the server, as the transport tells its caller: a change the server
// carried out is never reported as not sent, whatever moment the time runs out at; a change
// follows no redirect; only HTTP/1.1 is asked for.

#include "TLocalHttpsServer.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TRestClient.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

using TClock = std::chrono::steady_clock;

void UseLocalCa(int aTimeoutMs = 30000)
{
    TDeploymentValues Values;
    Values.CAFile = TLocalHttpsServer::CaFile();
    Values.RequestTimeoutMs = aTimeoutMs;
    TDeployment::SetValues(Values);
}

TRestRequest Change(int aTry)
{
    TRestRequest Request;
    Request.Verb = THttpVerb::Post;
    Request.Path = u"EchoService/SetEntry"_s;
    Request.Body = QJsonDocument(QJsonObject{{u"aTry"_s, aTry}}).toJson(QJsonDocument::Compact);
    Request.ContentType = "application/json";
    return Request;
}

int TryOf(const TRecordedRequest &aRequest)
{
    return QJsonDocument::fromJson(aRequest.Body).object().value(u"aTry"_s).toInt(-1);
}

QByteArray ReadFile(const QString &aPath)
{
    QFile File(aPath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

} // namespace

class TestRestSentOrNot : public QObject
{
    Q_OBJECT

private slots:
    void init() { UseLocalCa(); }

    // Each try opens a new connection and runs out of time somewhere around the moment its
    // request is written: just before, while or just after. Whatever the server received is
    // never told "not sent"; what is told sent-perhaps may or may not have arrived.
    void timeOutAroundTheWriteOfANewConnection()
    {
        TLocalHttpsServer Server;
        QMutex Lock;
        QHash<int, TClock::time_point> Arrived;
        Server.SetHandler([&](const TRecordedRequest &aRequest) {
            QMutexLocker Locker(&Lock);
            Arrived.insert(TryOf(aRequest), TClock::now());
            return TCannedReply(200, R"({"value":1})");
        });

        // The window first: when, after the call starts, a new connection's request reaches
        // the server.
        QList<double> ArrivalMs;
        for (int Try = -30; Try < 0; ++Try) {
            TRestClient Client(Server.Url(u"vrk/apimt"_s));
            const TClock::time_point Start = TClock::now();
            Client.Send(Change(Try));
            QMutexLocker Locker(&Lock);
            ArrivalMs.append(std::chrono::duration<double, std::milli>(Arrived.value(Try) - Start).count());
        }
        std::sort(ArrivalMs.begin(), ArrivalMs.end());
        const int Earliest = std::max(1, int(ArrivalMs.first()) - 2);
        const int Latest = int(ArrivalMs.last()) + 2;
        qInfo("requests of new connections reach the server %.1f to %.1f ms after the call starts; time-outs "
              "swept from %d to %d ms",
              ArrivalMs.first(), ArrivalMs.last(), Earliest, Latest);

        QSet<int> ToldNotSent;
        int Lost = 0;
        int Answered = 0;
        const int Tries = 400;
        for (int Try = 0; Try < Tries; ++Try) {
            TRestClient Client(Server.Url(u"vrk/apimt"_s));
            Client.SetTimeoutMs(Earliest + Try % (Latest - Earliest + 1));
            try {
                Client.Send(Change(Try));
                ++Answered;
            } catch (const EAnswerLost &) {
                ++Lost;
            } catch (const ETransportError &) {
                ToldNotSent.insert(Try);
            }
        }
        // A request written at the last moment arrives a little later.
        QTest::qWait(300);
        QMutexLocker Locker(&Lock);
        QStringList CarriedOut;
        for (const int Try : std::as_const(ToldNotSent)) {
            if (Arrived.contains(Try))
                CarriedOut.append(QString::number(Try));
        }
        qInfo("%d answered, %d told lost, %d told not sent", Answered, Lost, int(ToldNotSent.size()));
        QVERIFY2(CarriedOut.isEmpty(),
                 qPrintable(u"carried out, yet told not sent: "_s + CarriedOut.join(u", "_s)));
        // The sweep crossed the window: some tries were cut before their request left.
        QVERIFY(!ToldNotSent.isEmpty());
    }

    // A change answered with a redirect is not followed: the redirect is the answer, an error
    // naming its status, and the change went to the server once.
    void changeFollowsNoRedirect_data()
    {
        QTest::addColumn<int>("status");
        for (const int Status : {301, 302, 307, 308})
            QTest::newRow(qPrintable(QString::number(Status))) << Status;
    }

    void changeFollowsNoRedirect()
    {
        QFETCH(int, status);
        TLocalHttpsServer Server;
        Server.SetHandler([&](const TRecordedRequest &aRequest) {
            if (aRequest.Path.endsWith(u"/moved"_s))
                return TCannedReply(200, R"({"value":1})");
            TCannedReply Moved(status, QByteArray());
            Moved.Headers = {{"Location", Server.Url(u"vrk/apimt/moved"_s).toLatin1()}};
            return Moved;
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        QString Message;
        try {
            Client.Send(Change(1));
            QFAIL("a redirect was taken for the change's answer");
        } catch (const EServerError &Error) {
            QCOMPARE(Error.Status(), status);
            Message = Error.Message();
        }
        QVERIFY2(Message.contains(u"redirection (statut HTTP %1)"_s.arg(status)), qPrintable(Message));
        QCOMPARE(Server.Requests().size(), 1);
        QCOMPARE(Server.Last().Method, QByteArray("POST"));
    }

    // A read still follows a redirect on the same server.
    void readFollowsASameOriginRedirect()
    {
        TLocalHttpsServer Server;
        Server.SetHandler([&](const TRecordedRequest &aRequest) {
            if (aRequest.Path.endsWith(u"/moved"_s))
                return TCannedReply(200, R"({"value":7})");
            TCannedReply Moved(302, QByteArray());
            Moved.Headers = {{"Location", Server.Url(u"vrk/apimt/moved"_s).toLatin1()}};
            return Moved;
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TRestRequest Read;
        Read.Path = u"EchoService/Count"_s;
        QCOMPARE(Client.Send(Read).Body, QByteArray(R"({"value":7})"));
        QCOMPARE(Server.Last().Path, u"/vrk/apimt/moved"_s);
    }

    // A gateway in front of the server answers 502, 503 or 504 with a page of its own. To a change
    // that went out, a 502 or a 504 is a lost answer: the server may have it, or still be at it.
    // A 503, and each of them to a read, is a plain failure. Each message says what the gateway
    // tells of the server and keeps the status.
    void gatewayAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("told");
        const QString Unreachable = u"ne peut pas être joint par sa passerelle (statut HTTP %1)"_s;
        const QString Late = u"n'a pas répondu à temps à sa passerelle (statut HTTP 504)"_s;
        QTest::newRow("502 to a change") << 502 << true << true << Unreachable.arg(502);
        QTest::newRow("504 to a change") << 504 << true << true << Late;
        QTest::newRow("503 to a change") << 503 << true << false << Unreachable.arg(503);
        QTest::newRow("502 to a read") << 502 << false << false << Unreachable.arg(502);
        QTest::newRow("503 to a read") << 503 << false << false << Unreachable.arg(503);
        QTest::newRow("504 to a read") << 504 << false << false << Late;
    }

    void gatewayAnswers()
    {
        QFETCH(int, status);
        QFETCH(bool, change);
        QFETCH(bool, lost);
        QFETCH(QString, told);
        TLocalHttpsServer Server;
        Server.SetReply(TCannedReply(status, "<html><body><h1>Bad Gateway</h1></body></html>", "text/html"));
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TRestRequest Read;
        Read.Path = u"EchoService/Count"_s;
        QString Message;
        bool Lost = false;
        int Status = 0;
        try {
            Client.Send(change ? Change(1) : Read);
            QFAIL("the gateway's answer was taken for the server's");
        } catch (const EAnswerLost &Error) {
            Lost = true;
            QCOMPARE(Error.Way(), EAnswerLost::TWay::Gateway);
            QVERIFY(Error.MayStillLand());
            Status = Error.GatewayStatus();
            Message = Error.Message();
        } catch (const EServerError &Error) {
            Status = Error.Status();
            QVERIFY(!Error.Final());
            Message = Error.Message();
        }
        QCOMPARE(Lost, lost);
        QCOMPARE(Status, status);
        QVERIFY2(Message.contains(told), qPrintable(Message));
        QCOMPARE(Message.contains(u"peut-être été exécutée"_s), lost);
        QVERIFY2(!Message.contains(u"html"_s), qPrintable(Message));
        QCOMPARE(Server.Requests().size(), 1);
    }

    // A 502 or 504 to a change that comes with the server's own error object: a lost answer, told
    // with the server's message beside the gateway's.
    void serversOwnErrorUnder504ToAChange()
    {
        TLocalHttpsServer Server;
        Server.SetReply(TCannedReply(504, R"({"error":{"code":"Slow","message":"Base de données lente"}})"));
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        try {
            Client.Send(Change(1));
            QFAIL("no error");
        } catch (const EAnswerLost &Error) {
            QCOMPARE(Error.GatewayStatus(), 504);
            QVERIFY2(
                Error.Message().contains(u"(statut HTTP 504) (le serveur : « Base de données lente »)"_s),
                qPrintable(Error.Message()));
            QCOMPARE(Error.How(), u"le serveur n'a pas répondu à temps à sa passerelle (statut HTTP 504) (le "
                                  u"serveur : « Base de données lente »)"_s);
        }
    }

    // The server's own error object under a gateway's status is the server's word.
    void serversOwnErrorUnder503()
    {
        TLocalHttpsServer Server;
        Server.SetReply(TCannedReply(503, R"({"error":{"code":"Busy","message":"Maintenance"}})"));
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        try {
            Client.Send(Change(1));
            QFAIL("no error");
        } catch (const EServerError &Error) {
            QCOMPARE(Error.Code(), u"Busy"_s);
            QCOMPARE(Error.Message(), u"Le serveur n'a pas pu exécuter la demande : Maintenance"_s);
        }
    }

    // The answer came in whole before the deadline, while this thread was held up past it (a
    // loaded machine): it is the call's answer, for a change as for a read.
    void answerInBeforeTheDeadlineIsUsed_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("change") << true;
        QTest::newRow("read") << false;
    }

    void answerInBeforeTheDeadlineIsUsed()
    {
        QFETCH(bool, change);
        TLocalHttpsServer Server;
        QAtomicInt Received = 0;
        Server.SetHandler([&](const TRecordedRequest &) {
            Received.storeRelease(1);
            // Long before the deadline, once this thread is held up.
            QThread::msleep(100);
            return TCannedReply(200, R"({"value":5})");
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TRestRequest Read;
        Read.Path = u"EchoService/Count"_s;
        // A first call opens the connection: the held-up one is not slowed by its handshake.
        Client.Send(Read);
        Received.storeRelease(0);
        Client.SetTimeoutMs(300);
        // Once the server has the request (and answers it 100 ms later), this thread is held up
        // until well past the deadline.
        QTimer Watch;
        QObject::connect(&Watch, &QTimer::timeout, &Watch, [&] {
            if (Received.loadAcquire() == 0)
                return;
            Watch.stop();
            QThread::msleep(900);
        });
        Watch.start(1);
        TRestReply Answer;
        try {
            Answer = Client.Send(change ? Change(1) : Read);
        } catch (const Exception &Error) {
            QFAIL(qPrintable(u"the answer that came in was thrown away: "_s + Error.Message()));
        }
        QCOMPARE(Answer.Status, 200);
        QCOMPARE(Answer.Body, QByteArray(R"({"value":5})"));
        QCOMPARE(Server.Requests().size(), 2);
    }

    // A server that offers HTTP/2 first is spoken to in HTTP/1.1: the client never asks for
    // anything else.
    void onlyHttp11IsAskedFor()
    {
        const QString Dir = QStringLiteral(BRENMOOR_TEST_CERT_DIR);
        QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
        Tls.setLocalCertificate(QSslCertificate(ReadFile(Dir + u"/server.pem"_s), QSsl::Pem));
        Tls.setPrivateKey(QSslKey(ReadFile(Dir + u"/server.key"_s), QSsl::Rsa, QSsl::Pem));
        Tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        Tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, "http/1.1"});
        QSslServer Server;
        Server.setSslConfiguration(Tls);
        QVERIFY(Server.listen(QHostAddress::LocalHost, 0));
        QByteArray Negotiated = "(none)";
        QObject::connect(&Server, &QSslServer::pendingConnectionAvailable, &Server, [&] {
            auto *Socket = static_cast<QSslSocket *>(Server.nextPendingConnection());
            Negotiated = Socket->sslConfiguration().nextNegotiatedProtocol();
            QObject::connect(Socket, &QSslSocket::readyRead, Socket, [Socket] {
                Socket->readAll();
                Socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n"
                    "{\"value\":1}");
            });
        });
        TRestClient Client(u"https://127.0.0.1:%1/vrk/apimt"_s.arg(Server.serverPort()));
        Client.SetTimeoutMs(5000);
        QCOMPARE(Client.Send(Change(1)).Status, 200);
        // Nothing negotiated, or HTTP/1.1 by name.
        QVERIFY2(Negotiated.isEmpty() || Negotiated == "http/1.1", Negotiated.constData());
    }
};

QTEST_MAIN(TestRestSentOrNot)
#include "tst_RestSentOrNot.moc"
