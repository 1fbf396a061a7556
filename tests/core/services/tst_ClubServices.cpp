/*
 * Checks what the club's service wrappers and entity sets send over HTTPS and how they read the
 * replies. A test gives a TLocalHttpsServer a fixed reply or a handler, points a TRestClient at
 * its address, calls a wrapper, then compares the request the server recorded with the expected
 * method, path and body. init() must first set the certificate file that the deployment values
 * hold. Tests that switch the build profile also check that operations outside it are refused
 * before a request leaves, and cleanup() restores Full for the next test.
 */
#include "TLocalHttpsServer.h"

#include "core/clubserver/TClubEntitySet.h"
#include "core/clubserver/TEntitySchema.h"
#include "core/clubserver/TLoginService.h"
#include "core/clubserver/TziDovaroService.h"
#include "core/clubserver/TziDovaroUpdateService.h"
#include "core/settings/BuildProfile.h"
#include "platform/ini/TDeployment.h"
#include "platform/rest/EContractError.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/TEntityQuery.h"
#include "platform/rest/TRestClient.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the contract's own order, because the tests compare positions and not just membership.
QStringList OperationNames(const TServiceContract &aContract)
{
    QStringList Names;
    for (const TServiceOperation &Each : aContract.Operations())
        Names.append(Each.Name);
    return Names;
}

} // namespace

class TestClubServices : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function, ahead of any client. It names the test server's CA file so
    // that the local certificate can be verified; the other deployment values keep their defaults.
    void init()
    {
        TDeploymentValues Values;
        Values.CAFile = TLocalHttpsServer::CaFile();
        TDeployment::SetValues(Values);
    }

    // The profile is process-wide, so Full is put back even after a test that failed under Lite.
    void cleanup() { SetBuildProfile(TBuildProfile::Full); }

    void setEntry()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":-3})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));

        const int Status = TziDovaroService(Client).SetEntry(u"Souper d'été"_s, 42, 3, true);

        // The result is unwrapped from the reply's "value" member, and a negative status reaches
        // the caller as a number, not as an exception.
        QCOMPARE(Status, -3);
        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("POST"));
        QCOMPARE(Request.Path, u"/vrk/apimt/ziDovaroService/SetEntry"_s);
        const QJsonObject Body = QJsonDocument::fromJson(Request.Body).object();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in
        // parameter order. Comparing the full list also proves that no further member is sent.
        QCOMPARE(Body.keys(),
                 (QStringList{u"aBilletNo"_s, u"aDoorID"_s, u"aEconoBandwidth"_s, u"aFundRaisingName"_s}));
        QCOMPARE(Body.value(u"aFundRaisingName"_s).toString(), u"Souper d'été"_s);
        QCOMPARE(Body.value(u"aBilletNo"_s).toInteger(), 42);
        QCOMPARE(Body.value(u"aDoorID"_s).toInteger(), 3);
        QCOMPARE(Body.value(u"aEconoBandwidth"_s), QJsonValue(true));
    }

    void getFDDatasetSendsTheQueryUnchanged()
    {
        // The text is chosen for characters with a meaning in a URL: a bare + can be read as a
        // space, & would start another parameter and # would end the query. The accent and the
        // doubled quote must survive as well.
        const QString Sql =
            u"SELECT * FROM Billets WHERE FundRaisingName = 'A+B & C #1 d''été' AND Vendu = 1"_s;
        const QByteArray Stream = R"({"FDBS":{"Version":15}})";
        TLocalHttpsServer Server;
        Server.SetReply({200, Stream, "application/octet-stream"});
        // The base address ends with a slash here and not in the other tests; the path checked
        // below must still have no double slash.
        TRestClient Client(Server.Url(u"vrk/apimt/"_s));

        // The reply is returned byte for byte; this JSON-like stream is not parsed or unwrapped.
        QCOMPARE(TziDovaroService(Client).GetFDDataset(u"Billets"_s, Sql, u"FireDAC-JSON"_s), Stream);

        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("GET"));
        QCOMPARE(Request.Path, u"/vrk/apimt/ziDovaroService/GetFDDataset"_s);
        QCOMPARE(Request.QueryValue(u"sqlQry"_s), Sql);
        QCOMPARE(Request.QueryValue(u"TableName"_s), u"Billets"_s);
        QCOMPARE(Request.QueryValue(u"StreamFormat"_s), u"FireDAC-JSON"_s);
    }

    void applyFDDatasetDeltaSendsTheBodyUnchanged()
    {
        // Builds Base64 text with line breaks, which must arrive unaltered. 200 bytes encode to
        // 268 characters. Breaks go in at 76, 154 and 232; the step is 78 because each earlier
        // break added two bytes. The result is three lines of 76 characters, one of 40, and 274
        // bytes in total.
        QByteArray ChangeSet = QByteArray(200, 'A').toBase64();
        for (qsizetype At = 76; At < ChangeSet.size(); At += 78)
            ChangeSet.insert(At, "\r\n");
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url(u"vrk/apimt"_s));

        TziDovaroService(Client).ApplyFDDatasetDelta(u"BILLETS"_s, ChangeSet);

        const TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("POST"));
        // The table name travels in the path, which leaves the body free for the change set alone.
        QCOMPARE(Request.Path, u"/vrk/apimt/ziDovaroService/ApplyFDDatasetDelta/BILLETS"_s);
        QCOMPARE(Request.Body, ChangeSet);
    }

    void applyDeltaListSendsTheTextAsBody()
    {
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TziDovaroService(Client).ApplyDeltaList(u"MEMBERS"_s, u"{\"Deltas\":[\"é\"]}"_s);
        QCOMPARE(Server.Last().Path, u"/vrk/apimt/ziDovaroService/ApplyDeltaList/MEMBERS"_s);
        // The text itself is the body, in UTF-8; it is not wrapped in an object under a parameter
        // name or quoted a second time.
        QCOMPARE(Server.Last().Body, u"{\"Deltas\":[\"é\"]}"_s.toUtf8());
    }

    void contractsInDeclarationOrder()
    {
        const QStringList Full = OperationNames(IziDovaroService::Contract(TBuildProfile::Full));
        QCOMPARE(Full.size(), 30);
        QCOMPARE(Full.at(1), u"Login"_s);
        QCOMPARE(Full.at(15), u"SetEntry"_s);
        QCOMPARE(Full.last(), u"DeleteTicketPDF"_s);

        // Lite has the first 17 Full operations without Login at index 1, so 16 remain in the same
        // order. A new operation placed among those 17 would have to exist in both profiles or
        // change this rule.
        QStringList Lite = Full.mid(0, 17);
        Lite.removeAt(1);
        QCOMPARE(OperationNames(IziDovaroService::Contract(TBuildProfile::Lite)), Lite);

        // In the login service it is Auth that Lite lacks, while Login stays in both.
        QCOMPARE(OperationNames(ILoginService::Contract(TBuildProfile::Full)),
                 (QStringList{u"Login"_s, u"Auth"_s, u"Buche"_s}));
        QCOMPARE(OperationNames(ILoginService::Contract(TBuildProfile::Lite)),
                 (QStringList{u"Login"_s, u"Buche"_s}));
        QCOMPARE(OperationNames(IziDovaroUpdateService::Contract(TBuildProfile::Lite)),
                 (QStringList{u"PushAppVersion"_s, u"GetAppVersion"_s}));
    }

    void loginOperationFollowsTheProfile()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":"jwt-1"})"});
        // The model name is passed with the address because TLoginService refuses a client without
        // it; see loginServiceNeedsTheAuthModel().
        TRestClient Client(Server.Url(u"vrk/auth"_s), ILoginService::ModelName());

        QCOMPARE(TLoginService(Client).Auth(u"user"_s, u"pw"_s), u"jwt-1"_s);
        QCOMPARE(Server.Last().Path, u"/vrk/auth/LoginService/Auth"_s);
        QCOMPARE(QJsonDocument::fromJson(Server.Last().Body).object().keys(),
                 (QStringList{u"Password"_s, u"User"_s}));

        // From here the same client is used under Lite, where Login takes the place of Auth and
        // reaches a different path.
        SetBuildProfile(TBuildProfile::Lite);
        TLoginService Lite(Client);
        QCOMPARE(Lite.Login(u"user"_s, u"pw"_s), u"jwt-1"_s);
        QCOMPARE(Server.Last().Path, u"/vrk/auth/LoginService/Login"_s);
        // Forgets the earlier requests, so the empty list below proves that Auth was refused
        // locally and nothing was sent.
        Server.Clear();
        QVERIFY_THROWS_EXCEPTION(EContractError, Lite.Auth(u"user"_s, u"pw"_s));
        QVERIFY(Server.Requests().isEmpty());
    }

    void doorOnlyOperationsRaiseInTheLighterBuild()
    {
        SetBuildProfile(TBuildProfile::Lite);
        TLocalHttpsServer Server;
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TziDovaroService Service(Client);
        // Written as try and catch because the message is checked too: it must name the refused
        // operation. QFAIL covers the case where no error is raised.
        try {
            Service.GenerateTicketPDF(u"fr"_s, u"app"_s, u"Gala"_s, 1, false);
            QFAIL("no error raised");
        } catch (const EContractError &Error) {
            QVERIFY2(Error.Message().contains(u"GenerateTicketPDF"_s), qPrintable(Error.Message()));
        }
        QVERIFY_THROWS_EXCEPTION(EContractError, Service.Login(u"u"_s, u"p"_s));
        // Neither refused call may have reached the server.
        QVERIFY(Server.Requests().isEmpty());
    }

    void loginServiceNeedsTheAuthModel()
    {
        TRestClient Client(u"https://127.0.0.1:1/vrk/apimt"_s);
        // The refusal comes from the constructor, so nothing needs to listen at this address. The
        // braces matter: as a statement, TLoginService(Client) would declare a new variable called
        // Client instead of building a service from the existing one.
        QVERIFY_THROWS_EXCEPTION(EContractError, TLoginService{Client});
    }

    void rowResults()
    {
        TLocalHttpsServer Server;
        // One handler answers three operations, chosen by the end of the path; GetSettings gets
        // the final return. Lists come wrapped in "value", while single records are bare objects,
        // and the wrappers must read both shapes.
        Server.SetHandler([](const TRecordedRequest &aRequest) -> TCannedReply {
            if (aRequest.Path.endsWith(u"/GetMembers"_s))
                return {
                    200,
                    R"({"value":[{"$id":1,"MemberID":1,"NomComplet":"A"},{"$id":2,"MemberID":2,"Actif":null}]})"};
            if (aRequest.Path.endsWith(u"/GetAppVersion"_s))
                return {
                    200,
                    R"({"ClubKindId":3,"AppName":"Wicketeer","VersionWIN":"1.2.3_|_010","VersionOSX":null})"};
            return {200, R"({"Id":1,"CurrentClubSeason":"2025-2026"})"};
        });
        TRestClient Apimt(Server.Url(u"vrk/apimt"_s));
        TRestClient Api(Server.Url(u"vrk/api"_s));

        const QList<TEntityRow> Members = TziDovaroService(Apimt).GetMembers(true);
        QCOMPARE(Members.size(), 2);
        QCOMPARE(Members.at(0).Value(u"NomComplet"_s).toString(), u"A"_s);
        QVERIFY(Members.at(1).IsNull(u"Actif"_s));
        // Must be checked before the next call, since Last() then returns a newer request.
        QCOMPARE(QJsonDocument::fromJson(Server.Last().Body).object().value(u"IsFilterActive"_s),
                 QJsonValue(true));

        QCOMPARE(TziDovaroService(Apimt).GetSettings().Value(u"CurrentClubSeason"_s).toString(),
                 u"2025-2026"_s);

        const TEntityRow Version = TziDovaroUpdateService(Api).GetAppVersion(u"Wicketeer"_s);
        QCOMPARE(Server.Last().Path, u"/vrk/api/ziDovaroUpdateService/GetAppVersion"_s);
        QCOMPARE(Version.Class()->ClassName(), u"TVersionInfo"_s);
        // The version is kept as plain text, separator included; it is not split or normalised.
        QCOMPARE(Version.Value(u"VersionWIN"_s).toString(), u"1.2.3_|_010"_s);
        QVERIFY(Version.IsNull(u"VersionOSX"_s));
    }

    // A 204 reply without a body means that there is no such record. The caller gets a row whose
    // IsValid() is false and no exception, so it has to test the row before reading values.
    void missingVersionRecordIsAnInvalidRow()
    {
        TLocalHttpsServer Server;
        Server.SetReply({204, QByteArray()});
        TRestClient Api(Server.Url(u"vrk/api"_s));
        QVERIFY(!TziDovaroUpdateService(Api).GetAppVersion(u"Nobody"_s).IsValid());
    }

    void saveTicketsAsSoldSendsTheRecordByPropertyNames()
    {
        TLocalHttpsServer Server;
        Server.SetReply({200, R"({"value":"OK"})"});
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TEntityRow Sale(TEntitySchema::OLSale());
        Sale.SetValue(u"SmID"_s, u"12"_s);
        Sale.SetValue(u"IsTest"_s, true);
        QCOMPARE(TziDovaroService(Client).SaveTicketsAsSold(Sale), u"OK"_s);
        // The record is nested under the parameter name aOLSale and holds all 35 properties,
        // including the ones not set here.
        const QJsonObject Record =
            QJsonDocument::fromJson(Server.Last().Body).object().value(u"aOLSale"_s).toObject();
        QCOMPARE(Record.value(u"SmID"_s).toString(), u"12"_s);
        QCOMPARE(Record.value(u"IsTest"_s), QJsonValue(true));
        QCOMPARE(Record.size(), 35);
    }

    // Follows a member through list, update, blob load and second update, to show how the load
    // state of each photo decides what an update sends.
    void entitySetOfMembers()
    {
        TLocalHttpsServer Server;
        // A PUT gets an empty 204, a path ending in the photo's name gets raw bytes, and other
        // requests get the list, where both photos are only proxies.
        Server.SetHandler([](const TRecordedRequest &aRequest) -> TCannedReply {
            if (aRequest.Method == "PUT")
                return {204, QByteArray()};
            if (aRequest.DecodedPath.endsWith(u"/PhotoFaceIcon"_s))
                return {200, "PNGDATA", "application/octet-stream"};
            return {
                200,
                R"({"value":[{"$id":1,"@xdata.type":"XData.Default.Members","MemberID":7,)"
                R"("NomComplet":"Jean","RoleID":1,"PhotoFaceIcon@xdata.proxy":"Members(7)/PhotoFaceIcon",)"
                R"("PhotoOfficielle@xdata.proxy":"Members(7)/PhotoOfficielle"}]})"};
        });
        TRestClient Client(Server.Url(u"vrk/apimt"_s));
        TClubEntitySet Members(Client, u"TMembers"_s);

        QList<TEntityRow> Rows = Members.List(TEntityQuery::Equals(u"Actif"_s, 1), u"NomComplet"_s);
        QCOMPARE(Server.Last().QueryValue(u"$filter"_s), u"Actif eq 1"_s);
        QCOMPARE(Server.Last().QueryValue(u"$orderby"_s), u"NomComplet"_s);
        QCOMPARE(Server.Last().DecodedPath, u"/vrk/apimt/Members"_s);
        QCOMPARE(Rows.size(), 1);

        TEntityRow Member = Rows.first();
        Member.SetValue(u"RoleID"_s, 4);
        Members.Update(Member);
        TRecordedRequest Request = Server.Last();
        QCOMPARE(Request.Method, QByteArray("PUT"));
        // The key of the row becomes part of the path. The decoded path is compared, so the check
        // does not depend on how the parentheses are escaped.
        QCOMPARE(Request.DecodedPath, u"/vrk/apimt/Members(7)"_s);
        QJsonObject Sent = QJsonDocument::fromJson(Request.Body).object();
        QCOMPARE(Sent.value(u"RoleID"_s).toInt(), 4);
        // Neither photo was loaded, so the update must omit both; changing RoleID should not touch
        // the stored pictures.
        QVERIFY(!Sent.contains(u"PhotoFaceIcon"_s));
        QVERIFY(!Sent.contains(u"PhotoOfficielle"_s));
        QVERIFY(!Sent.contains(u"$id"_s));

        // LoadBlob returns the bytes and also stores them in Member. That is why the next update
        // includes PhotoFaceIcon, now as Base64, while PhotoOfficielle is still left out.
        QCOMPARE(Members.LoadBlob(Member, u"PhotoFaceIcon"_s), QByteArray("PNGDATA"));
        QCOMPARE(Server.Last().DecodedPath, u"/vrk/apimt/Members(7)/PhotoFaceIcon"_s);
        Members.Update(Member);
        Sent = QJsonDocument::fromJson(Server.Last().Body).object();
        QCOMPARE(Sent.value(u"PhotoFaceIcon"_s).toString(),
                 QString::fromLatin1(QByteArray("PNGDATA").toBase64()));
        QVERIFY(!Sent.contains(u"PhotoOfficielle"_s));
    }

    void unknownEntityClassIsRefused()
    {
        TRestClient Client(u"https://127.0.0.1:1/vrk/apimt"_s);
        // The class name is checked on construction, without a request. Under Lite the same
        // refusal applies to TEventType, which exists only in Full.
        QVERIFY_THROWS_EXCEPTION(Exception, TClubEntitySet(Client, u"TNoSuchTable"_s));
        SetBuildProfile(TBuildProfile::Lite);
        QVERIFY_THROWS_EXCEPTION(Exception, TClubEntitySet(Client, u"TEventType"_s));
    }
};

// A QCoreApplication without a GUI is enough, since Qt's network classes need an event loop but no
// windows.
QTEST_GUILESS_MAIN(TestClubServices)
#include "tst_ClubServices.moc"
