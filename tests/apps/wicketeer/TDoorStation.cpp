/*
 * Drives the door program in tests against an in-process test server. Each test starts from
 * freshly seeded tenant data and rewritten settings, with the recorded prompts and requests
 * emptied last. Tests can then count sales in the database or force the server's reply for one
 * ticket number.
 */
#include "TDoorStation.h"

#include "core/settings/uINIOperation.h"
#include "core/startup/uMainServices.h"
#include "platform/ui/TScriptedPrompts.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"
#include "testserver/TServiceCall.h"
#include "testserver/TTestServer.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

TDoorStation::TDoorStation()
    : TProgramStation({u"Wicketeer"_s, std::nullopt, DemoTenant, false})
{
}

void TDoorStation::WriteSettings(const QString &aDBName, int aDoorID, const QString &aInputMask,
                                 const QString &aBaseURL)
{
    WriteSettingsWith([&] {
        // An empty URL leaves the present ini::BaseURL in place instead of blanking it.
        if (!aBaseURL.isEmpty())
            ini::BaseURL = aBaseURL;
        ini::DBName = aDBName;
        ini::DoorID = aDoorID;
        ini::InputMask = aInputMask;
        ini::CurrentFundRaising = u"Levée d'une autre année"_s;
    });
}

void TDoorStation::StartTest()
{
    Server().Seed(u"demo"_s, Tenant());
    RemoveDataFolder();
    WriteSettings();
    CreateProgramObjects();
    // Clearing comes after the program objects exist, so anything logged while creating them does
    // not count towards the test.
    Prompts().Clear();
    Server().Log().Clear();
    Server().Faults().ClearAll();
    Server().Server().SetIdleCloseMs(0);
    uMainServices::ClearTerminationRequest();
}

int TDoorStation::SoldAtDoor1(int aBilletNo)
{
    // A ticket sold at door 2 gives 0 here, as does an unsold one.
    return Scalar(
               u"SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND BilletNo = ? AND Vendu = 1 AND "
               u"DoorID = 1"_s,
               {TDemoClub::FundRaising, aBilletNo})
        .toInt();
}

void TDoorStation::AnswerSetEntry(int aBilletNo, int aCode)
{
    TTestServer &server = Server().Server();
    // The change runs on the server's thread, and this call blocks until it is done. Calling it
    // from that same thread would deadlock.
    QMetaObject::invokeMethod(
        &server,
        [&server, aBilletNo, aCode] {
            const TOperationRegistry::TMatch match =
                server.Operations().Find({u"vrk"_s, u"apimt"_s, u"ziDovaroService"_s, u"SetEntry"_s});
            if (match.Operation == nullptr)
                return;
            TOperation answer = *match.Operation;
            const THandler before = answer.Handler;
            // The handler outlives this call, so it captures by value. Other ticket numbers still
            // reach the earlier handler.
            answer.Handler = [before, aBilletNo, aCode](TServiceCall &aCall) {
                if (aCall.Integer(u"aBilletNo"_s) == aBilletNo)
                    return TServerReply::Value(aCode);
                return before(aCall);
            };
            server.Operations().Add(answer);
        },
        Qt::BlockingQueuedConnection);
}
