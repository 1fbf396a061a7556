/*
 * Runs a REST client, its service proxy and its entity-set client against a loopback HTTPS server,
 * and checks both sides of a call: what the server recorded and what the caller got back or
 * caught. A typical test gives the server a canned reply or a handler, builds a client on the
 * server's address, calls through a proxy over the echo contract, then reads the recorded
 * requests. The deployment values are shared by the tests, so they are put back before each one,
 * and a test that needs other values sets them before it builds its client. Much of the code
 * separates three failures: a request that never left, a change whose answer was lost, and a
 * refusal spoken by the server. Error messages are checked as well, for their French wording and
 * for not repeating passwords, tokens or SQL.
 */
#include "TLocalHttpsServer.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TEntitySetClient.h"
#include "platform/rest/TRestClient.h"
#include "platform/rest/TServiceProxy.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Distinctive on purpose: finding this text in an error message can only mean that the call's
// content leaked. The 404 page in errorStatusWithoutErrorObject spells out the same text, so both
// must change together.
const QString Password = u"Pw9x7Secret"_s;
const QByteArray Token = "tok-4f1e9c";

// A contract of our own: the club contracts are tested with the club core.
TServiceContract EchoContract(bool bFullBuild = true)
{
    // Login and Count are both sent without naming a verb, but only Count is marked Reads(): the
    // tests on lost and repeated requests rest on that difference. DoorOnly is the one operation
    // tied to the full build, and lighterBuildKeepsTheOrderOfTheOthers depends on the order of
    // this list. Arguments are matched to parameters by position, so moving a Param line changes
    // what every call to that operation sends.
    return TServiceContract(u"IEchoService"_s, QString(),
                            {
                                TServiceOperation(u"Login"_s)
                                    .Param(u"User"_s, TParamType::Text)
                                    .Param(u"Password"_s, TParamType::Text)
                                    .Returns(TParamType::Text),
                                TServiceOperation(u"Mixed"_s)
                                    .Param(u"aText"_s, TParamType::Text)
                                    .Param(u"aNumber"_s, TParamType::Integer)
                                    .Param(u"aRate"_s, TParamType::Double)
                                    .Param(u"aFlag"_s, TParamType::Boolean)
                                    .Param(u"aWhen"_s, TParamType::DateTime)
                                    .Returns(TParamType::Integer),
                                TServiceOperation(u"Query"_s, THttpVerb::Get)
                                    .QueryParam(u"sqlQry"_s, TParamType::Text)
                                    .QueryParam(u"aCount"_s, TParamType::Integer)
                                    .ReturnsStream(),
                                TServiceOperation(u"Upload"_s)
                                    .Param(u"aName"_s, TParamType::Text, TParamBinding::Path)
                                    .Param(u"aStream"_s, TParamType::Stream, TParamBinding::Stream),
                                TServiceOperation(u"Row"_s).ReturnsObject(u"TRow"_s),
                                TServiceOperation(u"Rows"_s).ReturnsList(u"TRow"_s),
                                TServiceOperation(u"DoorOnly"_s).FullBuild(),
                                TServiceOperation(u"Count"_s)
                                    .Param(u"aWhat"_s, TParamType::Text)
                                    .Returns(TParamType::Integer)
                                    .Reads(),
                            },
                            bFullBuild);
}

// Replaces the whole set of deployment values, so fields not set here fall back to their defaults.
// An empty file name leaves the client without a CA of the deployment's own.
void UseCa(const QString &aCaFile, int aTimeoutMs = 30000)
{
    TDeploymentValues Values;
    Values.CAFile = aCaFile;
    Values.RequestTimeoutMs = aTimeoutMs;
    TDeployment::SetValues(Values);
}

// A loopback port nothing listens on.
quint16 ClosedPort()
{
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // Close, because a QTcpServer that no longer listens reports port 0.
    QTcpServer Probe;
    Probe.listen(QHostAddress::LocalHost, 0);
    const quint16 Port = Probe.serverPort();
    Probe.close();
    return Port;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the suffix, which then runs once per row; QFETCH picks up the
// columns by name, so the names in both slots must agree.
class TestRestClient : public QObject
{
    Q_OBJECT

private:
    // The message of a failed call must not give away what the call carried.
    static void CheckNoSecrets(const QString &aMessage)
    {
        // A failed QVERIFY2 returns from this helper only: the failure is recorded, but the
        // calling test goes on with its next line. SELECT stands for any SQL text, since the
        // dataset queries in these tests begin with it.
        QVERIFY2(!aMessage.contains(Password), qPrintable(aMessage));
        QVERIFY2(!aMessage.contains(QString::fromLatin1(Token)), qPrintable(aMessage));
        QVERIFY2(!aMessage.contains(u"SELECT"_s), qPrintable(aMessage));
    }

    // Sends a login (password in the body, token in a header) and returns the error message.
    template <typename TError> QString FailedLogin(TRestClient &aClient)
    {
        // The hook stays on the client after this helper returns, so later calls on the same
        // client carry the token too.
        aClient.AddBeforeSend(
            [](QNetworkRequest &aRequest) { aRequest.setRawHeader("Authorization", "Bearer " + Token); });
        TServiceProxy Proxy(aClient, EchoContract());
        // Only TError is caught. An exception of an unrelated type leaves the helper and fails the
        // test, which is how the template argument checks the kind of failure.
        try {
            Proxy.InvokeText(u"Login"_s, {u"user"_s, Password});
        } catch (const TError &Error) {
            return Error.Message();
        }
        // Reached when the call succeeds. None of the message fragments the tests look for occur
        // in this marker, so a caller that checks the text fails on it.
        return u"<no error>"_s;
    }

private slots:
    // Qt Test calls this before each test and before each data row. It undoes what an earlier test
    // left in the deployment, such as an empty CA name or the 1234 ms time-out.
    void init() { UseCa(TLocalHttpsServer::CaFile()); }

    // Follows one call from positional arguments to the wire: the values become JSON members named
    // after the contract's parameters, and the integer comes back out of the "value" member of the
    // answer.
    void postCarriesDeclaredMembers()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":7})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());

        const int Result = Proxy.InvokeInteger(
            u"Mixed"_s, {u"Souper d'été"_s, 42, 2.5, true, QDateTime(QDate(2025, 12, 14), QTime(19, 30, 5))});

        QCOMPARE(Result, 7);
        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("POST"));
        // The contract is named IEchoService, but its address drops the leading I: base path, then
        // EchoService, then the operation.
        QCOMPARE(Request.Path, u"/vrk/apimt/EchoService/Mixed"_s);
        QVERIFY(Request.Header("Content-Type").startsWith("application/json"));
        const QJsonObject Body = QJsonDocument::fromJson(Request.Body).object();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
        // order of the contract. Comparing the full list also shows that no extra member was sent.
        QCOMPARE(Body.keys(), (QStringList{u"aFlag"_s, u"aNumber"_s, u"aRate"_s, u"aText"_s, u"aWhen"_s}));
        QCOMPARE(Body.value(u"aText"_s).toString(), u"Souper d'été"_s);
        QCOMPARE(Body.value(u"aNumber"_s).toInteger(), 42);
        QCOMPARE(Body.value(u"aRate"_s).toDouble(), 2.5);
        QCOMPARE(Body.value(u"aFlag"_s).toBool(), true);
        // A date travels as ISO text to the second, with neither a zone nor milliseconds.
        QCOMPARE(Body.value(u"aWhen"_s).toString(), u"2025-12-14T19:30:05"_s);
    }

    // Each text holds something that careless encoding of a query string would change: a plus can
    // turn into a space, an ampersand or a hash would cut the value short, and a percent sign
    // would start an escape.
    void queryValuesArriveUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("sql with reserved characters")
            << u"SELECT * FROM Billets WHERE FundRaisingName = 'A+B & C #1 d''été' AND Vendu = 1"_s;
        QTest::newRow("percent and equals") << u"100% = a=b;c?d/e"_s;
        QTest::newRow("line breaks and tabs") << u"a\r\nb\tc"_s;
        // This character takes two UTF-16 units in a QString and four bytes in UTF-8, so encoding
        // the units one by one would break it.
        QTest::newRow("outside the BMP") << u"🎟 billet"_s;
        // QString compares a null and an empty string as equal, so the row passes whichever of the
        // two the server's side reports.
        QTest::newRow("empty") << QString();
    }

    void queryValuesArriveUnchanged()
    {
        QFETCH(QString, text);
        TLocalHttpsServer Server;
        // The reply is not JSON: a stream result must come back byte for byte. The space after
        // \x01 also ends the escape, which would otherwise take in the b of "bytes" as a further
        // hex digit.
        Server.SetReply({200, "raw \x01 bytes", "application/octet-stream"});
        // This base address ends in a slash, while the one in postCarriesDeclaredMembers does not.
        // The path expected below has a single slash at the joint in both cases.
        TRestClient Client(Server.Url(u"vrk/apimt/"_s));
        TServiceProxy Proxy(Client, EchoContract());

        const QByteArray Stream = Proxy.InvokeStream(u"Query"_s, {text, 3});

        QCOMPARE(Stream, QByteArray("raw \x01 bytes"));
        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("GET"));
        QCOMPARE(Request.Path, u"/vrk/apimt/EchoService/Query"_s);
        QCOMPARE(Request.QueryValue(u"sqlQry"_s), text);
        QCOMPARE(Request.QueryValue(u"aCount"_s), u"3"_s);
        QVERIFY(Request.Body.isEmpty());
    }

    // Upload mixes two bindings: the name becomes a segment of the address and the stream becomes
    // the body as it is, with no JSON around it.
    void pathSegmentAndRawBody()
    {
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end. It adds up as 12 characters of text, 2 for the line break, the 2 bytes 00 and FF,
        // and 7 for " binary": 23.
        const QByteArray Bytes("QURCUwsAAAA=\r\n\x00\xff binary", 23);

        Proxy.InvokeVoid(u"Upload"_s, {u"DRAW/LOTS ?#"_s, Bytes});

        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("POST"));
        QCOMPARE(Request.DecodedPath, u"/vrk/apimt/EchoService/Upload/DRAW/LOTS ?#"_s);
        // The decoded path cannot tell a slash inside the name from one between segments, so the
        // raw path is checked too. The slash must be sent as %2F, and the question mark and hash
        // as %3F and %23, or they would open a query and a fragment.
        QCOMPARE(Request.Path, u"/vrk/apimt/EchoService/Upload/DRAW%2FLOTS%20%3F%23"_s);
        QCOMPARE(Request.Body, Bytes);
    }

    void objectAndListResults()
    {
        TLocalHttpsServer Server;
        // The two shapes differ: a single object is the answer itself, while a list sits under
        // "value". The ending "/Row" does not match a path ending in "/Rows", so the second reply
        // serves the list.
        Server.SetHandler([](const TRecordedRequest &aRequest) -> TCannedReply {
            if (aRequest.Path.endsWith(u"/Row"_s))
                return {200, R"({"$id":1,"Name":"x"})"};
            return {200, R"({"value":[{"Name":"a"},{"Name":"b"}]})"};
        });
        TRestClient Client(Server.Url());
        TServiceProxy Proxy(Client, EchoContract());

        QCOMPARE(Proxy.InvokeObject(u"Row"_s).value(u"Name"_s).toString(), u"x"_s);
        const QJsonArray Rows = Proxy.InvokeList(u"Rows"_s);
        QCOMPARE(Rows.size(), 2);
        QCOMPARE(Rows.at(1).toObject().value(u"Name"_s).toString(), u"b"_s);
    }

    // The status is 200, so the failure comes from reading the body: an HTML page cannot yield the
    // integer the contract declares. It is reported as the server's fault and not as a transport
    // error, since an answer did arrive.
    void unreadableAnswerIsAServerError()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, "<html>proxy page</html>", "text/html"});
        TRestClient Client(Server.Url());
        TServiceProxy Proxy(Client, EchoContract());
        QVERIFY_THROWS_EXCEPTION(EServerError,
                                 Proxy.InvokeInteger(u"Mixed"_s, {u""_s, 1, 1.0, false, QDateTime()}));
    }

    // Shows how the error object is taken apart: "code" and "message" are available on their own,
    // and the message is also set into the sentence shown to the user.
    void serverErrorCarriesTheServersMessage()
    {
        TLocalHttpsServer Server;
        Server.SetReply({500, R"({"error":{"code":"DatabaseError","message":"Table Billetz unknown"}})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        Client.AddBeforeSend(
            [](QNetworkRequest &aRequest) { aRequest.setRawHeader("Authorization", "Bearer " + Token); });
        TServiceProxy Proxy(Client, EchoContract());
        try {
            Proxy.InvokeText(u"Login"_s, {u"user"_s, Password});
            QFAIL("no error raised");
        } catch (const EServerError &Error) {
            QCOMPARE(Error.Status(), 500);
            QCOMPARE(Error.Code(), u"DatabaseError"_s);
            QCOMPARE(Error.ServerMessage(), u"Table Billetz unknown"_s);
            // The server's words, in its own language, inside a French sentence.
            QCOMPARE(Error.Message(), u"Le serveur n'a pas pu exécuter la demande : Table Billetz unknown"_s);
            CheckNoSecrets(Error.Message());
        }
    }

    // A 409 opens with another sentence than the 500 above: the server refused the request, where
    // the 500 says it could not carry it out.
    void refusalCarriesTheServersMessageInFrench()
    {
        TLocalHttpsServer Server;
        Server.SetReply({409, R"({"error":{"code":"TicketSold","message":"Ticket 306 is already sold"}})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        try {
            Proxy.InvokeText(u"Login"_s, {u"user"_s, Password});
            QFAIL("no error raised");
        } catch (const EServerError &Error) {
            QCOMPARE(Error.Code(), u"TicketSold"_s);
            QCOMPARE(Error.Message(), u"Le serveur a refusé la demande : Ticket 306 is already sold"_s);
        }
    }

    void errorStatusWithoutErrorObject()
    {
        TLocalHttpsServer Server;
        // The page repeats the password on purpose. With no error object to read, the message must
        // fall back on the status number and must not quote the body.
        Server.SetReply({404, "<html>not here: Pw9x7Secret</html>", "text/html"});
        TRestClient Client(Server.Url());
        try {
            TServiceProxy(Client, EchoContract()).InvokeText(u"Login"_s, {u"u"_s, Password});
            QFAIL("no error raised");
        } catch (const EServerError &Error) {
            QCOMPARE(Error.Status(), 404);
            QVERIFY(Error.Message().contains(u"404"_s));
            CheckNoSecrets(Error.Message());
        }
    }

    void refusedConnectionIsATransportError()
    {
        // The handshake is never reached here, so the failure is the plain refusal of the TCP
        // connection and the message names the address that was tried.
        TRestClient Client(u"https://127.0.0.1:%1/vrk/auth"_s.arg(ClosedPort()));
        const QString Message = FailedLogin<ETransportError>(Client);
        QVERIFY2(Message.startsWith(u"Impossible de joindre le serveur https://127.0.0.1:"_s),
                 qPrintable(Message));
        QVERIFY2(Message.contains(u"la connexion a été refusée"_s), qPrintable(Message));
        CheckNoSecrets(Message);
    }

    void untrustedCertificateIsATransportError()
    {
        // With false, the server presents a certificate that the deployment's CA did not sign.
        TLocalHttpsServer Server(false);
        TRestClient Client(Server.Url(u"vrk/auth"_s));
        const QString Message = FailedLogin<ETransportError>(Client);
        QVERIFY2(Message.contains(u"la connexion sécurisée a échoué"_s) &&
                     Message.contains(u"n'est signé par aucune autorité reconnue"_s),
                 qPrintable(Message));
        CheckNoSecrets(Message);
        // The certificate is judged during the TLS handshake, before any HTTP is written, so
        // neither the token nor the password reached this server.
        QVERIFY(Server.Requests().isEmpty());
    }

    // A server the deployment's CA does not vouch for makes the client trust the system
    // store too; the deployment's CA stays trusted beside it.
    void deploymentCaStaysTrustedOnceTheSystemStoreIsAdded()
    {
        TLocalHttpsServer Untrusted(false);
        TLocalHttpsServer Trusted;
        Trusted.SetReply({200, R"({"value":"t"})"});
        TRestClient Client(Untrusted.Url(u"vrk/auth"_s));
        TServiceProxy Proxy(Client, EchoContract());
        // Called twice on purpose: the first failure makes the client take in the system store,
        // and the second shows that this server is still refused with the wider trust in place.
        QVERIFY_THROWS_EXCEPTION(ETransportError, Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s}));
        QVERIFY_THROWS_EXCEPTION(ETransportError, Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s}));

        // Same client, other address: the trust settings changed by the failures above carry over
        // to this call. A new client would start afresh and prove nothing.
        Client.SetBaseUrl(Trusted.Url(u"vrk/auth"_s));
        QCOMPARE(Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s}), u"t"_s);

        QVERIFY(Untrusted.Requests().isEmpty());
        QCOMPARE(Trusted.Requests().size(), 1);
    }

    // The same server is accepted in the other tests, so the failure can only come from the
    // missing deployment CA. It also shows that the system store does not vouch for the test
    // certificate.
    void localCaIsTrustedOnlyThroughTheDeployment()
    {
        TLocalHttpsServer Server;
        UseCa(QString());
        TRestClient Client(Server.Url(u"vrk/auth"_s));
        FailedLogin<ETransportError>(Client);
        QVERIFY(Server.Requests().isEmpty());
    }

    // Building the client does not throw, because that line stands outside the helper's catch. The
    // missing file shows up at the first call, as a transport error, and nothing is sent without
    // the CA.
    void unreadableCaFileIsATransportError()
    {
        TLocalHttpsServer Server;
        UseCa(QStringLiteral(BRENMOOR_TEST_DATA_DIR "/no-such-ca.pem"));
        TRestClient Client(Server.Url());
        FailedLogin<ETransportError>(Client);
        QVERIFY(Server.Requests().isEmpty());
    }

    // Query is a GET, so running out of time costs the caller nothing but the answer: the failure
    // must be the plain transport error, even though the server did receive the request.
    void silentServerTimesOut()
    {
        TLocalHttpsServer Server;
        TCannedReply Silent;
        Silent.bSilent = true;
        Server.SetReply(Silent);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        Client.SetTimeoutMs(300);
        TServiceProxy Proxy(Client, EchoContract());
        QString Message;
        try {
            Proxy.InvokeStream(u"Query"_s, {u"SELECT 1"_s, 1});
        } catch (const EAnswerLost &) {
            QFAIL("a read is never an answer lost");
        } catch (const ETransportError &Error) {
            Message = Error.Message();
        }
        QVERIFY2(Message.startsWith(u"Aucune réponse du serveur https://127.0.0.1:"_s), qPrintable(Message));
        // The limit set above is printed in seconds with a French decimal comma: 300 ms becomes
        // 0,3 s.
        QVERIFY2(Message.endsWith(u" en 0,3 s."_s), qPrintable(Message));
        CheckNoSecrets(Message);
    }

    // A request that may change the server, whose answer never comes once it went out: the
    // server may have carried it out, and the caller is told so.
    void lostAnswersOfChangesAreTheirOwnFailure_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("connection cut after the request was read") << u"drop"_s;
        QTest::newRow("no answer in time") << u"silent"_s;
    }

    void lostAnswersOfChangesAreTheirOwnFailure()
    {
        QFETCH(QString, failure);
        TLocalHttpsServer Server;
        TCannedReply Reply;
        // Each row names one way to fail, so just one of the two flags is set and the other stays
        // false.
        Reply.bDropAfterRead = failure == u"drop";
        Reply.bSilent = failure == u"silent";
        Server.SetReply(Reply);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        // Has to leave time for the handshake and for the request to go out. A time-out before
        // that point is a plain transport failure, as requestThatNeverLeftIsNotLost shows, and not
        // a lost answer.
        Client.SetTimeoutMs(1000);
        const QString Message = FailedLogin<EAnswerLost>(Client);
        QVERIFY2(Message.contains(u"a peut-être été exécutée"_s), qPrintable(Message));
        CheckNoSecrets(Message);
        // Sent once: the network layer did not send it again behind the caller's back.
        QCOMPARE(Server.Requests().size(), 1);
    }

    // Every verb but GET, carried out by the server, then the connection cut: the server
    // gets each request exactly once, the caller learns the answer was lost.
    void changesReachTheServerOnce_data()
    {
        QTest::addColumn<int>("verb");
        QTest::newRow("POST") << int(THttpVerb::Post);
        QTest::newRow("PUT") << int(THttpVerb::Put);
        QTest::newRow("DELETE") << int(THttpVerb::Delete);
    }

    // Goes straight to the client, without a proxy, so that the verb can be chosen freely. The
    // path is relative to the base address.
    void changesReachTheServerOnce()
    {
        QFETCH(int, verb);
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":1})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TRestRequest Request;
        Request.Verb = THttpVerb(verb);
        Request.Path = u"EchoService/Mixed"_s;
        Request.Body = R"({"aNumber":42})";
        Request.ContentType = "application/json";
        // A kept-alive connection first, as a station's next call has.
        QCOMPARE(Client.Send(Request).Status, 200);
        TCannedReply Dropped;
        Dropped.bDropAfterRead = true;
        Server.SetReply(Dropped);
        QVERIFY_THROWS_EXCEPTION(EAnswerLost, Client.Send(Request));
        // One request for the first call and one for the dropped call. A silent repeat by the
        // network layer would make it three.
        QCOMPARE(Server.Requests().size(), 2);
        QCOMPARE(Server.Last().Body, Request.Body);

        // The connection is made again for the next call, which goes through.
        Server.SetReply({200, R"({"value":1})"});
        QCOMPARE(Client.Send(Request).Status, 200);
        QCOMPARE(Server.Requests().size(), 3);
    }

    // A kept-alive connection that the server closed while it was idle: the next change is
    // sent on a new connection, once, and answered.
    void idleConnectionClosedByTheServer()
    {
        TLocalHttpsServer Server;
        TCannedReply Closing{200, R"({"value":"t"})"};
        // The pause of 300 ms in the loop is well over these 50 ms, so the second and third calls
        // each find their old connection closed.
        Closing.CloseIdleAfterMs = 50;
        Server.SetReply(Closing);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s}), u"t"_s);
            // qWait keeps the event loop running while it waits, so the client can take note of
            // the close. A plain sleep would hold that back until the next call.
            QTest::qWait(300);
        }
        // Three calls, three requests: finding a dead connection led neither to a repeat nor to an
        // error.
        QCOMPARE(Server.Requests().size(), 3);
    }

    // A refused connection is not an answer lost: nothing went out.
    void refusedChangeWasNotSent()
    {
        TRestClient Client(u"https://127.0.0.1:%1/vrk/apimt"_s.arg(ClosedPort()));
        TServiceProxy Proxy(Client, EchoContract());
        try {
            Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s});
            QFAIL("no error");
        } catch (const EAnswerLost &) {
            QFAIL("a refused connection sent nothing");
        } catch (const ETransportError &Error) {
            QVERIFY2(Error.Message().contains(u"la connexion a été refusée"_s), qPrintable(Error.Message()));
        }
    }

    // A server that takes the connection and never goes through with TLS: nothing was
    // written, so the time-out is a plain failure, for a change as for a read.
    void requestThatNeverLeftIsNotLost_data()
    {
        // Both operations go out with the same default verb; only the contract's Reads() mark on
        // Count sets them apart. Both rows must end in the same plain failure.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("change") << u"Login"_s << QVariantList{u"u"_s, u"p"_s};
        QTest::newRow("read") << u"Count"_s << QVariantList{u"u"_s};
    }

    void requestThatNeverLeftIsNotLost()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantList, arguments);
        // The system completes the TCP connection for a listening socket, but nobody takes it up
        // or answers the TLS greeting. The client therefore waits in the handshake with its
        // request still unwritten.
        QTcpServer Mute;
        QVERIFY(Mute.listen(QHostAddress::LocalHost, 0));
        TRestClient Client(u"https://127.0.0.1:%1/vrk/apimt"_s.arg(Mute.serverPort()));
        Client.SetTimeoutMs(300);
        TServiceProxy Proxy(Client, EchoContract());
        QString Message;
        try {
            // Invoke takes the operation and its arguments as data, which lets one test body serve
            // both rows.
            Proxy.Invoke(operation, arguments);
            QFAIL("no error");
        } catch (const EAnswerLost &Error) {
            QFAIL(qPrintable(u"not sent, yet told lost: "_s + Error.Message()));
        } catch (const ETransportError &Error) {
            Message = Error.Message();
        }
        QVERIFY2(Message.startsWith(u"Aucune réponse du serveur https://127.0.0.1:"_s), qPrintable(Message));
        QVERIFY2(Message.endsWith(u" en 0,3 s."_s), qPrintable(Message));
    }

    // The connection breaks after the server read the request: a read is sent again on a new
    // connection and answered; a change is not, and its answer is lost.
    void brokenConnectionSendsOnlyReadsAgain_data()
    {
        // The received column is the number of requests the server must have read: 2 for the read,
        // the first try and its repeat, and 1 for the change.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<int>("received");
        QTest::addColumn<bool>("answered");
        QTest::newRow("read") << u"Count"_s << QVariantList{u"u"_s} << 2 << true;
        QTest::newRow("change") << u"Login"_s << QVariantList{u"u"_s, u"p"_s} << 1 << false;
    }

    void brokenConnectionSendsOnlyReadsAgain()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantList, arguments);
        QFETCH(int, received);
        QFETCH(bool, answered);
        TLocalHttpsServer Server;
        int Seen = 0;
        Server.SetHandler([&Seen](const TRecordedRequest &aRequest) {
            TCannedReply Reply{200,
                               aRequest.Path.endsWith(u"/Count"_s) ? R"({"value":7})" : R"({"value":"t"})"};
            // True for the first request only: Seen is 0 then and is raised after the comparison,
            // so a repeat gets a normal answer.
            Reply.bDropAfterRead = Seen++ == 0;
            return Reply;
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        // The value itself depends on the operation, so it is enough that the repeated read
        // brought one back.
        if (answered)
            QVERIFY(!Proxy.Invoke(operation, arguments).Value.isNull());
        else
            QVERIFY_THROWS_EXCEPTION(EAnswerLost, Proxy.Invoke(operation, arguments));
        QCOMPARE(Server.Requests().size(), received);
    }

    // The server closes a kept-alive connection once it has been idle a while, and requests
    // leave around that moment, some crossing the close: no change reaches the server twice,
    // a change is told lost only when it went out, and no read fails.
    void idleConnectionsClosedWhileRequestsLeave()
    {
        // The pauses below run from 80 ms (i = 0) to 119 ms (i = 39), stepping across this limit.
        // Being a constant, it can be used in the handler without a capture.
        const int IdleMs = 100;
        TLocalHttpsServer Server;
        Server.SetHandler([](const TRecordedRequest &aRequest) {
            TCannedReply Reply{200,
                               aRequest.Path.endsWith(u"/Count"_s) ? R"({"value":7})" : R"({"value":"t"})"};
            Reply.CloseIdleAfterMs = IdleMs;
            // Every request that leaves after IdleMs of silence crosses the close.
            Reply.CloseCrossingMs = 1000;
            return Reply;
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        QStringList Answered;
        QStringList Lost;
        for (int i = 0; i < 40; ++i) {
            // About half the rounds, those from i = 20 on, wait at least as long as the server's
            // idle limit. The same pause before the read below puts that request near a close as
            // well.
            QTest::qWait(IdleMs - 20 + i);
            // A different text for each round, sent as the password, so that the requests the
            // server recorded can be traced back to the change they belong to.
            const QString Change = u"change %1"_s.arg(i);
            try {
                Proxy.InvokeText(u"Login"_s, {u"u"_s, Change});
                Answered.append(Change);
            } catch (const EAnswerLost &) {
                Lost.append(Change);
            }
            QTest::qWait(IdleMs - 20 + i);
            // There is no handler around the read: an exception here fails the test, so each of
            // the forty reads must be answered, on a new connection if need be.
            QCOMPARE(Proxy.InvokeInteger(u"Count"_s, {QString::number(i)}), 7);
        }
        // Counts how often each change arrived, keyed by its text. A change that never arrived has
        // no entry and is read below as 0.
        QHash<QString, int> Received;
        for (const TRecordedRequest &Each : Server.Requests()) {
            const QJsonObject Body = QJsonDocument::fromJson(Each.Body).object();
            if (Each.Path.endsWith(u"/Login"_s))
                ++Received[Body.value(u"Password"_s).toString()];
        }
        // An answered change must have arrived exactly once; 2 would mean that it was repeated
        // unseen.
        for (const QString &Change : std::as_const(Answered))
            QCOMPARE(Received.value(Change), 1);
        // About half of them left after the close; none of those reached the server.
        QVERIFY2(Lost.size() >= 15, qPrintable(QString::number(Lost.size())));
        for (const QString &Change : std::as_const(Lost))
            QCOMPARE(Received.value(Change), 0);
    }

    // The server's clock comes from its answers' "Date" header, never from this station's.
    void serverClockFromTheDateHeader_data()
    {
        // The rows fall into two groups: forms that must give the exact moment in UTC, and texts
        // that must be turned down as a whole and not read in part.
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QDateTime>("answered"); // invalid: the header is not read as a date
        const QDateTime Answered(QDate(2026, 12, 15), QTime(19, 30, 5), Qt::UTC);
        QTest::newRow("the fixed form") << QByteArray("Tue, 15 Dec 2026 19:30:05 GMT") << Answered;
        QTest::newRow("first day of a month") << QByteArray("Fri, 01 Jan 2027 00:00:00 GMT")
                                              << QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
        // 20:30:05 at one hour ahead of UTC is 19:30:05 UTC, the same moment as in the first row.
        QTest::newRow("a numeric zone") << QByteArray("Tue, 15 Dec 2026 20:30:05 +0100") << Answered;
        QTest::newRow("an unknown month") << QByteArray("Tue, 15 Dex 2026 19:30:05 GMT") << QDateTime();
        // Well formed, but November has 30 days. The date must be refused and not rolled over to 1
        // December.
        QTest::newRow("a 31st of November") << QByteArray("Tue, 31 Nov 2026 19:30:05 GMT") << QDateTime();
        QTest::newRow("no date") << QByteArray("yesterday") << QDateTime();
        QTest::newRow("a year with a letter") << QByteArray("Tue, 15 Dec 20x6 19:30:05 GMT") << QDateTime();
        // The signed rows keep the width of the field: "-026" has four characters like a year, and
        // "-9" has two like an hour. A general number parser would accept them, so digits have to
        // be required one by one.
        QTest::newRow("a year with a sign") << QByteArray("Tue, 15 Dec -026 19:30:05 GMT") << QDateTime();
        QTest::newRow("an hour with a sign") << QByteArray("Tue, 15 Dec 2026 -9:30:05 GMT") << QDateTime();
        QTest::newRow("garbled separators") << QByteArray("Tue, 15-Dec-2026 19.30.05 GMT") << QDateTime();
        QTest::newRow("no comma after the day's name")
            << QByteArray("Tue; 15 Dec 2026 19:30:05 GMT") << QDateTime();
        // Names of days and months are matched without regard to case, as this row and the next
        // one show.
        QTest::newRow("a lower-case month") << QByteArray("tue, 15 dec 2026 19:30:05 GMT") << Answered;
        QTest::newRow("an upper-case month") << QByteArray("TUE, 15 DEC 2026 19:30:05 GMT") << Answered;
        QTest::newRow("a day of one digit") << QByteArray("Sat, 5 Dec 2026 19:30:05 GMT")
                                            << QDateTime(QDate(2026, 12, 5), QTime(19, 30, 5), Qt::UTC);
    }

    void serverClockFromTheDateHeader()
    {
        QFETCH(QByteArray, date);
        QFETCH(QDateTime, answered);
        TLocalHttpsServer Server;
        TCannedReply Dated{200, R"({"value":"t"})"};
        Dated.Headers = {{"Date", date}};
        Server.SetReply(Dated);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        // Before the first answer there is no server time, and the client says so with an invalid
        // date instead of falling back on the local clock.
        QVERIFY(!Client.ServerNow().isValid());
        TServiceProxy Proxy(Client, EchoContract());
        Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s});
        // The call above has succeeded by now: an unreadable date costs the client its server
        // clock, but not the answer.
        if (!answered.isValid()) {
            QVERIFY(!Client.ServerNow().isValid());
            return;
        }
        // The clock runs on from the header's time, so it is checked as a range: for 19:30:05 it
        // must lie from 19:30:05 up to, but not including, 19:30:10. The five seconds leave room
        // for a slow machine.
        QVERIFY(Client.ServerNow() >= answered);
        QVERIFY(Client.ServerNow() < answered.addSecs(5));
    }

    void tricklingServerTimesOut()
    {
        TLocalHttpsServer Server;
        // The opening is 10 bytes, the filling 400 and the ending 2, so 412 bytes in all. At one
        // byte every 20 ms that takes 8.24 seconds.
        TCannedReply Trickling{200, QByteArray(R"({"value":")") + QByteArray(400, 'x') + QByteArray(R"("})")};
        Trickling.TrickleMs = 20;
        Server.SetReply(Trickling);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        // The gaps between bytes are far shorter than this limit, so a timer restarted by each
        // byte would never fire. The test passes only if the limit covers the whole call.
        Client.SetTimeoutMs(500);
        // Bytes keep coming, but the whole answer would take eight seconds.
        const QString Message = FailedLogin<ETransportError>(Client);
        QVERIFY2(Message.startsWith(u"Aucune réponse du serveur"_s), qPrintable(Message));
        QCOMPARE(Server.Requests().size(), 1);
    }

    void failureMessagesAreFrenchAndKeepNoSecrets_data()
    {
        // The opening column holds the start of the expected sentence. Failures to connect,
        // time-outs, a bad address and a bare error status each have their own.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("opening");
        QTest::newRow("refused connection") << u"refused"_s << u"Impossible de joindre le serveur"_s;
        QTest::newRow("untrusted certificate") << u"untrusted"_s << u"Impossible de joindre le serveur"_s;
        QTest::newRow("silent server") << u"silent"_s << u"Aucune réponse du serveur"_s;
        QTest::newRow("trickling server") << u"trickling"_s << u"Aucune réponse du serveur"_s;
        QTest::newRow("plain http address") << u"http"_s << u"L'adresse du serveur"_s;
        QTest::newRow("error status") << u"status"_s << u"Le serveur a répondu avec le statut HTTP 500."_s;
    }

    // A dataset query carries its SQL, with a password in it, in the query string.
    void failureMessagesAreFrenchAndKeepNoSecrets()
    {
        QFETCH(QString, failure);
        QFETCH(QString, opening);
        TLocalHttpsServer Server(failure != u"untrusted");
        // Trickling at 20 ms a byte, these 64 bytes need about 1.3 seconds, well past the 300 ms
        // allowed below.
        TCannedReply Reply{200, QByteArray(64, 'x'), "application/octet-stream"};
        Reply.bSilent = failure == u"silent";
        Reply.TrickleMs = failure == u"trickling" ? 20 : 0;
        if (failure == u"status")
            Reply = TCannedReply(500, QByteArray("<html>internal error</html>"), "text/html");
        Server.SetReply(Reply);
        QString Address = Server.Url(u"vrk/apimt"_s);
        if (failure == u"refused")
            Address = u"https://127.0.0.1:%1/vrk/apimt"_s.arg(ClosedPort());
        else if (failure == u"http")
            Address.replace(u"https:"_s, u"http:"_s);
        TRestClient Client(Address);
        Client.SetTimeoutMs(300);
        Client.AddBeforeSend(
            [](QNetworkRequest &aRequest) { aRequest.setRawHeader("Authorization", "Bearer " + Token); });
        TServiceProxy Proxy(Client, EchoContract());

        QString Message;
        try {
            const QString Sql = u"SELECT * FROM Members WHERE Password = '"_s + Password + u"'"_s;
            // If this call succeeded, Message would stay empty and the check of the opening below
            // would fail, so no separate check for a missing error is needed.
            Proxy.InvokeStream(u"Query"_s, {Sql, 1});
        } catch (const Exception &Error) {
            Message = Error.Message();
        }

        QVERIFY2(Message.startsWith(opening), qPrintable(Message));
        CheckNoSecrets(Message);
        // An address quoted in full would bring the SQL along in its query. Neither the
        // parameter's name nor a question mark may appear, which rules out even a shortened query
        // string.
        QVERIFY2(!Message.contains(u"sqlQry"_s) && !Message.contains(u'?'), qPrintable(Message));
    }

    // Following the redirect would repeat the request, with its Authorization header, to a server
    // that the address in Location picked.
    void redirectToAnotherHostIsNotFollowed()
    {
        TLocalHttpsServer Elsewhere;
        TLocalHttpsServer Server;
        TCannedReply Moved{302, QByteArray()};
        Moved.Headers = {{"Location", Elsewhere.Url(u"steal"_s).toLatin1()}};
        Server.SetReply(Moved);
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        // How the client reports the redirect does not matter here, so any outcome is let through.
        // The test rests on which server received what.
        try {
            FailedLogin<EServerError>(Client);
        } catch (...) {
        }
        QCOMPARE(Server.Requests().size(), 1);
        QVERIFY(Elsewhere.Requests().isEmpty());
    }

    // A client built without an address already takes its time-out from the deployment.
    // SetTimeoutMs then overrides it for this client.
    void deploymentTimeoutApplies()
    {
        UseCa(TLocalHttpsServer::CaFile(), 1234);
        TRestClient Client;
        QCOMPARE(Client.TimeoutMs(), 1234);
        Client.SetTimeoutMs(50);
        QCOMPARE(Client.TimeoutMs(), 50);
    }

    void hooksAreReadAtSendTime()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":"t"})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        QString Tenant = u"club_a"_s;
        // The hook holds Tenant by reference, so it sees the value at the time of sending. The
        // string must therefore live for as long as the hook may run. The handle returned here is
        // what RemoveBeforeSend needs to take it off again.
        const int Handle = Client.AddBeforeSend([&Tenant](QNetworkRequest &aRequest) {
            aRequest.setRawHeader("database-name", Tenant.toUtf8());
        });
        TServiceProxy Proxy(Client, EchoContract());

        Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s});
        Tenant = u"club_b"_s;
        Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s});
        Client.RemoveBeforeSend(Handle);
        Proxy.InvokeText(u"Login"_s, {u"u"_s, u"p"_s});

        const QList<TRecordedRequest> Requests = Server.Requests();
        QCOMPARE(Requests.size(), 3);
        QCOMPARE(Requests.at(0).Header("database-name"), QByteArray("club_a"));
        QCOMPARE(Requests.at(1).Header("database-name"), QByteArray("club_b"));
        QVERIFY(!Requests.at(2).HasHeader("database-name"));
    }

    // The proxy does not keep an address of its own: changing the client's base between two calls
    // moves the second one to the other server, with the same proxy.
    void baseAddressIsReadAtEachCall()
    {
        TLocalHttpsServer First;
        TLocalHttpsServer Second;
        TRestClient Client(First.Url(u"vrk/apimt"_s));
        TServiceProxy Proxy(Client, EchoContract());
        Proxy.InvokeVoid(u"Upload"_s, {u"T"_s, QByteArray("1")});
        Client.SetBaseUrl(Second.Url(u"vrk/apimt"_s));
        Proxy.InvokeVoid(u"Upload"_s, {u"T"_s, QByteArray("2")});
        QCOMPARE(First.Requests().size(), 1);
        QCOMPARE(Second.Last().Body, QByteArray("2"));
    }

    // In each row the contract alone can tell that the call is wrong, so the proxy must refuse it
    // before it builds a request.
    void contractRefusalsSendNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("fullBuild");
        QTest::newRow("unknown operation") << u"Nope"_s << QVariantList{} << true;
        QTest::newRow("too few arguments") << u"Login"_s << QVariantList{u"u"_s} << true;
        // The arguments fit, and the operation is listed in EchoContract. Only the false in the
        // last column, which asks for the lighter contract, makes it unknown.
        QTest::newRow("full-build operation in the lighter build")
            << u"DoorOnly"_s << QVariantList{} << false;
    }

    void contractRefusalsSendNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QVariantList, arguments);
        QFETCH(bool, fullBuild);
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url());
        TServiceProxy Proxy(Client, EchoContract(fullBuild));
        QVERIFY_THROWS_EXCEPTION(EContractError, Proxy.Invoke(operation, arguments));
        QVERIFY(Server.Requests().isEmpty());
    }

    void lighterBuildKeepsTheOrderOfTheOthers()
    {
        QStringList Names;
        for (const TServiceOperation &Each : EchoContract(false).Operations())
            Names.append(Each.Name);
        // Eight operations are declared and DoorOnly drops out, which leaves seven. Count moves up
        // into the gap and the others keep their places.
        QCOMPARE(Names, (QStringList{u"Login"_s, u"Mixed"_s, u"Query"_s, u"Upload"_s, u"Row"_s, u"Rows"_s,
                                     u"Count"_s}));
    }

    // The client is bound to the Auth model and the contract is not. The mismatch is raised while
    // the proxy is being built, so the address is never contacted.
    void contractOfAnotherModelIsRefused()
    {
        TRestClient Client(u"https://127.0.0.1:1/vrk/auth"_s, u"Auth"_s);
        QVERIFY_THROWS_EXCEPTION(EContractError, TServiceProxy(Client, EchoContract()));
    }

    // Literals end up inside a filter expression, where an undoubled quote would end the text
    // early and let the rest be read as part of the condition.
    void filterLiteralsAreQuoted_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        // The text has three quotes, and each is doubled. The three at the end are the last
        // doubled one followed by the closing quote, so "or 1 eq 1" remains plain text.
        QTest::newRow("text with quotes")
            << QVariant(u"O'Neil ' or 1 eq 1 or '"_s) << u"'O''Neil '' or 1 eq 1 or '''"_s;
        QTest::newRow("integer") << QVariant(1) << u"1"_s;
        QTest::newRow("boolean") << QVariant(true) << u"true"_s;
        // Dates are quoted like text and use the same form as in a request body, while numbers,
        // booleans and null stand bare.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)))
                              << u"'2025-01-02T03:04:05'"_s;
        QTest::newRow("null") << QVariant() << u"null"_s;
    }

    void filterLiteralsAreQuoted()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(TEntityQuery::Literal(value), literal);
    }

    void entitySetCalls()
    {
        TLocalHttpsServer Server;
        // The order of the tests matters: a GET on the set itself must be recognised before the
        // general GET, which answers with a single entity. What is left over, here the PUT, gets a
        // 204 without a body.
        Server.SetHandler([](const TRecordedRequest &aRequest) -> TCannedReply {
            if (aRequest.Method == "GET" && aRequest.DecodedPath.endsWith(u"/Members"_s))
                return {200, R"({"value":[{"MemberID":1},{"MemberID":2}]})"};
            if (aRequest.Method == "GET")
                return {200, R"({"$id":1,"MemberID":7})"};
            if (aRequest.Method == "POST")
                return {201, R"({"MemberID":99,"NomComplet":"N"})"};
            return {204, QByteArray()};
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TEntitySetClient Set(Client);
        const QString Filter = TEntityQuery::Equals(u"NomComplet"_s, u"O'Neil & Fils #2+"_s);

        QCOMPARE(Set.List(u"Members"_s, Filter, u"NomComplet"_s).size(), 2);
        TRecordedRequest Request = Server.Last();
        // Two layers are undone in turn: the doubled quote belongs to the filter and is still
        // there, while the URL encoding of the ampersand, hash and plus has been removed by the
        // server.
        QCOMPARE(Request.QueryValue(u"$filter"_s), u"NomComplet eq 'O''Neil & Fils #2+'"_s);
        QCOMPARE(Request.QueryValue(u"$orderby"_s), u"NomComplet"_s);

        QCOMPARE(Set.Get(u"Members"_s, 7).value(u"MemberID"_s).toInt(), 7);
        QCOMPARE(Server.Last().DecodedPath, u"/vrk/apimt/Members(7)"_s);
        // A text key is quoted in the address, with inner quotes doubled, where the number 7 above
        // stands bare. The handler gives the same entity for any key, so only the address is
        // checked.
        Set.Get(u"Settings"_s, u"a'b c"_s);
        QCOMPARE(Server.Last().DecodedPath, u"/vrk/apimt/Settings('a''b c')"_s);

        // Create returns the entity as the server answered it, and that is how the caller learns
        // the key 99, which was not in the object sent.
        QCOMPARE(
            Set.Create(u"Members"_s, QJsonObject{{u"NomComplet"_s, u"N"_s}}).value(u"MemberID"_s).toInt(),
            99);
        Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("POST"));
        QCOMPARE(Request.DecodedPath, u"/vrk/apimt/Members"_s);

        // The answer is a 204 with an empty body, which Update must accept without trying to read
        // JSON from it.
        Set.Update(u"Members"_s, 7, QJsonObject{{u"MemberID"_s, 7}, {u"RoleID"_s, 3}});
        Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("PUT"));
        QCOMPARE(Request.DecodedPath, u"/vrk/apimt/Members(7)"_s);
        QCOMPARE(QJsonDocument::fromJson(Request.Body).object().value(u"RoleID"_s).toInt(), 3);
    }

    // A missing entity is raised as an error and is not returned as an empty object, so callers
    // have to catch it.
    void missingEntityIsAServerError()
    {
        TLocalHttpsServer Server;
        Server.SetReply({404, R"({"error":{"code":"EntityNotFound","message":"Requested id 1 not found"}})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        QVERIFY_THROWS_EXCEPTION(EServerError, TEntitySetClient(Client).Get(u"Settings"_s, 1));
    }

    // Resolved against the base address, each of these leaves the endpoint: the first two change
    // the host, ".." climbs out of apimt, and a leading slash replaces the whole path.
    void blobAddressMustStayOnTheEndpoint_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("other host") << u"https://elsewhere.example/steal"_s;
        QTest::newRow("scheme-relative") << u"//elsewhere.example/steal"_s;
        QTest::newRow("parent folder") << u"../vrkmngt/api/x"_s;
        QTest::newRow("absolute path") << u"/other/Members(1)/PhotoFaceIcon"_s;
    }

    void blobAddressMustStayOnTheEndpoint()
    {
        QFETCH(QString, address);
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        // The address is judged before anything is sent, so the headers that hooks would add never
        // go to a place outside the endpoint.
        QVERIFY_THROWS_EXCEPTION(EContractError, TEntitySetClient(Client).GetBlob(address));
        QVERIFY(Server.Requests().isEmpty());
    }

    void blobFetchedFromItsAddress()
    {
        TLocalHttpsServer Server;
        // Starts with a byte that is neither ASCII nor valid UTF-8 on its own, so any detour
        // through text would change it. The length counts that byte, the three letters and the
        // line break: 6.
        Server.SetReply({200, QByteArray("\x89PNG\r\n", 6), "application/octet-stream"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        QCOMPARE(TEntitySetClient(Client).GetBlob(u"Members(1)/PhotoFaceIcon"_s),
                 QByteArray("\x89PNG\r\n", 6));
        QCOMPARE(Server.Last().DecodedPath, u"/vrk/apimt/Members(1)/PhotoFaceIcon"_s);
    }
};

// Starts a QCoreApplication, which gives the network code its event loop without needing a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_GUILESS_MAIN(TestRestClient)
#include "tst_TRestClient.moc"
