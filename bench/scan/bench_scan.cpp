// Budget of one door scan: a SetEntry round trip on loopback over a kept-alive connection
// takes at most 1.1 x a bare QNetworkAccessManager POST of the same request to the same
// server. Both go to the local club test server, started in this process with the demo
// club, and both scan a ticket the club does not have: the server answers -4 after one
// read, so both sides ask it for exactly the same work. Each side keeps its own manager
// and so its own warm connection. Times are wall-clock: the wait is the cost.
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/TNonInteractivePrompts.h"
#include "tests/support/TLocalClubServer.h"
#include "testserver/TDemoClub.h"
#include "testserver/TRequestLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int KUnknownTicket = 9999; // not in the demo club: answered -4
constexpr int KNotFound = -4;
constexpr int KDoorID = 1;
constexpr bool KEconoBandwidth = false;

// Headers the network manager writes itself on every request; the rest are replayed.
bool IsManagerHeader(const QByteArray &aName)
{
    static const QList<QByteArray> Own = {
        "host", "content-length", "connection", "accept-encoding", "accept-language", "user-agent"};
    return Own.contains(aName.toLower());
}

// The headers of a logged request that the bare request carries too, by lower-case name.
QList<QPair<QByteArray, QByteArray>> Replayed(const TLoggedRequest &aRequest)
{
    QList<QPair<QByteArray, QByteArray>> Headers;
    for (const auto &Header : aRequest.Headers)
        if (!IsManagerHeader(Header.first))
            Headers.append({Header.first.toLower(), Header.second});
    std::sort(Headers.begin(), Headers.end());
    return Headers;
}

// The server, the program's club-server client and data module as the door program has
// them after its login, and the bare request built from what the server received.
class TScanSetup
{
public:
    TScanSetup()
    {
        SetBuildProfile(TBuildProfile::Full);
        SetPrompts(std::make_unique<TNonInteractivePrompts>());
        FServer.Start(u"demo"_s, u"demo"_s);
        FServer.UseAsDeployment();
        uINIOperation::DataFolder = FDataFolder.path() + u"/"_s;
        uINIOperation::CurrentFundRaising = TDemoClub::FundRaising;

        FClient = std::make_unique<TZIDovaro>();
        FClient->AssignBaseURL(FServer.BaseAddress());
        FClient->SetTenant_DBName(u"demo"_s);
        FClient->PreAuth();
        ZIDovaro = FClient.get();
        FModule = std::make_unique<TCohortdesk>();
        Cohortdesk = FModule.get();

        // One scan through the program's path; its request, as the server logged it,
        // becomes the bare one: same address, same headers, same body.
        FServer.Log().Clear();
        if (Cohortdesk->SetEntry(KUnknownTicket, KDoorID, KEconoBandwidth) != KNotFound)
            throw Exception(u"The server does not answer -4 for an unknown ticket"_s);
        const TLoggedRequest Sent = FServer.Log().Last(u"SetEntry"_s);
        if (Sent.Method.compare(u"POST"_s, Qt::CaseInsensitive) != 0)
            throw Exception(u"SetEntry was not sent as a POST"_s);
        FBareRequest = QNetworkRequest(QUrl(FServer.BaseAddress()).resolved(QUrl(Sent.Path)));
        for (const auto &Header : Sent.Headers)
            if (!IsManagerHeader(Header.first))
                FBareRequest.setRawHeader(Header.first, Header.second);
        QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
        Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        Tls.setCaCertificates(QSslCertificate::fromPath(FServer.CAFile(), QSsl::Pem));
        FBareRequest.setSslConfiguration(Tls);
        FBareBody = QJsonDocument(QJsonObject{{u"aFundRaisingName"_s, TDemoClub::FundRaising},
                                              {u"aBilletNo"_s, KUnknownTicket},
                                              {u"aDoorID"_s, KDoorID},
                                              {u"aEconoBandwidth"_s, KEconoBandwidth}})
                        .toJson(QJsonDocument::Compact);

        // The bare answer is checked once in full, then by its bytes.
        const QByteArray Answer = BarePost();
        const QJsonDocument Document = QJsonDocument::fromJson(Answer);
        if (Document.object().value(u"value"_s).toInt(0) != KNotFound)
            throw Exception(u"The bare POST was not answered -4: "_s + QString::fromUtf8(Answer));
        if (Replayed(FServer.Log().Last(u"SetEntry"_s)) != Replayed(Sent))
            throw Exception(u"The bare POST did not reach the server with the client's headers"_s);
        FBareAnswer = Answer;
        FServer.Log().Clear();
    }

    ~TScanSetup()
    {
        Cohortdesk = nullptr;
        FModule.reset();
        ZIDovaro = nullptr;
        FClient.reset();
        FBare.reset();
        FServer.Stop();
        SetPrompts(nullptr);
    }

    // One POST, waited for in a local event loop; the answer's body, empty on failure.
    QByteArray BarePost()
    {
        std::unique_ptr<QNetworkReply> Reply(FBare->post(FBareRequest, FBareBody));
        if (!Reply->isFinished()) {
            QEventLoop Loop;
            QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
            Loop.exec();
        }
        if (Reply->error() != QNetworkReply::NoError)
            return QByteArray();
        return Reply->readAll();
    }

    const QByteArray &BareAnswer() const { return FBareAnswer; }
    // Each call's time in microseconds, of the paired run.
    std::vector<double> PairedBare;
    std::vector<double> PairedEntry;
    // The server logs every request: emptied between runs so it does not grow for ever.
    void ClearLog() { FServer.Log().Clear(); }

private:
    TLocalClubServer FServer;
    QTemporaryDir FDataFolder;
    std::unique_ptr<TZIDovaro> FClient;
    std::unique_ptr<TCohortdesk> FModule;
    std::unique_ptr<QNetworkAccessManager> FBare = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest FBareRequest;
    QByteArray FBareBody;
    QByteArray FBareAnswer;
};

TScanSetup *Setup = nullptr;

void BM_BareNamPost(benchmark::State &aState)
{
    Setup->ClearLog();
    if (Setup->BarePost() != Setup->BareAnswer()) // warm connection before timing
        aState.SkipWithError("the bare POST failed");
    for (auto _ : aState) {
        if (Setup->BarePost() != Setup->BareAnswer()) {
            aState.SkipWithError("the bare POST was not answered -4");
            break;
        }
    }
}

void BM_SetEntry(benchmark::State &aState)
{
    Setup->ClearLog();
    try {
        Cohortdesk->SetEntry(KUnknownTicket, KDoorID, KEconoBandwidth); // warm connection
        for (auto _ : aState) {
            if (Cohortdesk->SetEntry(KUnknownTicket, KDoorID, KEconoBandwidth) != KNotFound) {
                aState.SkipWithError("SetEntry did not answer -4");
                break;
            }
        }
    } catch (const Exception &Error) {
        aState.SkipWithError(Error.Message().toStdString().c_str());
    }
}

// The two side by side: each iteration sends one of each, first one then the other in
// turn, so that whatever else the machine does weighs on both alike; each call's time is kept
// for the medians that main() prints.
void BM_Paired(benchmark::State &aState)
{
    using Clock = std::chrono::steady_clock;
    const auto Micros = [](Clock::duration aTime) {
        return std::chrono::duration<double, std::micro>(aTime).count();
    };
    Setup->ClearLog();
    Setup->PairedBare.clear();
    Setup->PairedEntry.clear();
    try {
        Setup->BarePost();
        Cohortdesk->SetEntry(KUnknownTicket, KDoorID, KEconoBandwidth);
        bool bBareFirst = true;
        for (auto _ : aState) {
            for (int Side = 0; Side < 2; ++Side) {
                const Clock::time_point Start = Clock::now();
                if ((Side == 0) == bBareFirst) {
                    if (Setup->BarePost() != Setup->BareAnswer()) {
                        aState.SkipWithError("the bare POST was not answered -4");
                        return;
                    }
                    Setup->PairedBare.push_back(Micros(Clock::now() - Start));
                } else {
                    if (Cohortdesk->SetEntry(KUnknownTicket, KDoorID, KEconoBandwidth) != KNotFound) {
                        aState.SkipWithError("SetEntry did not answer -4");
                        return;
                    }
                    Setup->PairedEntry.push_back(Micros(Clock::now() - Start));
                }
            }
            bBareFirst = !bBareFirst;
        }
    } catch (const Exception &Error) {
        aState.SkipWithError(Error.Message().toStdString().c_str());
    }
}

double MedianOf(std::vector<double> aValues)
{
    if (aValues.empty())
        return 0;
    std::sort(aValues.begin(), aValues.end());
    const size_t Middle = aValues.size() / 2;
    return aValues.size() % 2 ? aValues[Middle] : (aValues[Middle - 1] + aValues[Middle]) / 2;
}

} // namespace

BENCHMARK(BM_BareNamPost)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetEntry)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paired)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

namespace {

// The console output, plus the median time of each benchmark: the repetitions' median when
// there are repetitions, otherwise the median of the runs seen.
class TMedianReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal: a run captured to a file stays plain text.
    TMedianReporter()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &aRuns) override
    {
        ConsoleReporter::ReportRuns(aRuns);
        for (const Run &Each : aRuns) {
            if (Each.error_occurred)
                continue;
            const std::string &Name = Each.run_name.function_name;
            if (Each.run_type == Run::RT_Aggregate && Each.aggregate_name == "median")
                FMedian[Name] = Each.GetAdjustedRealTime();
            else if (Each.run_type == Run::RT_Iteration)
                FRuns[Name].push_back(Each.GetAdjustedRealTime());
        }
    }

    bool Median(const std::string &aName, double &aValue) const
    {
        if (const auto Found = FMedian.find(aName); Found != FMedian.end()) {
            aValue = Found->second;
            return true;
        }
        const auto Found = FRuns.find(aName);
        if (Found == FRuns.end() || Found->second.empty())
            return false;
        std::vector<double> Sorted = Found->second;
        std::sort(Sorted.begin(), Sorted.end());
        const size_t Middle = Sorted.size() / 2;
        aValue = Sorted.size() % 2 ? Sorted[Middle] : (Sorted[Middle - 1] + Sorted[Middle]) / 2;
        return true;
    }

private:
    std::map<std::string, double> FMedian;
    std::map<std::string, std::vector<double>> FRuns;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication Application(argc, argv);
    int Status = 0;
    try {
        TScanSetup Scan;
        Setup = &Scan;
        TMedianReporter Reporter;
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        double Bare = 0;
        double Entry = 0;
        if (Reporter.Median("BM_BareNamPost", Bare) && Reporter.Median("BM_SetEntry", Entry) && Bare > 0) {
            const double Ratio = Entry / Bare;
            std::printf("SetEntry / bare POST, medians: %.1f us / %.1f us = %.3f (goal 1.1): %s\n", Entry,
                        Bare, Ratio, Ratio <= 1.1 ? "within" : "OVER");
        }
        const double PairedBare = MedianOf(Scan.PairedBare);
        const double PairedEntry = MedianOf(Scan.PairedEntry);
        if (PairedBare > 0) {
            const double Ratio = PairedEntry / PairedBare;
            std::printf(
                "SetEntry / bare POST, paired call by call (%zu of each), medians: %.1f us / %.1f us = "
                "%.3f (goal 1.1): %s\n",
                Scan.PairedEntry.size(), PairedEntry, PairedBare, Ratio, Ratio <= 1.1 ? "within" : "OVER");
        }
        Setup = nullptr;
    } catch (const Exception &Error) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(Error.Message()));
        Status = 1;
    }
    benchmark::Shutdown();
    return Status;
}
