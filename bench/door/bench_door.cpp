// Budgets of the door at club scale, with 20,000 sold tickets in the current fund raising:
// program start (the program's objects, the window with its login, its first reload and
// its first showing) under 1 s; a repeat scan of a ticket this window has just admitted,
// an entry erase from the manual grid and a sale at the door under 50 ms each; the refresh
// button's whole reload is shown beside them. Everything goes through the real door window
// offscreen, against the local club test server started in this process. Times are
// wall-clock and taken around the action alone: the preparing scan, the grid selection and
// the filling of the sale dialog are not counted.
#include "apps/wicketeer/uMainWicketeer.h"
#include "apps/wicketeer/uSaleTicket.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/ui/TScriptedPrompts.h"
#include "tests/support/FindControl.h"
#include "tests/support/TProgramStation.h"
#include "testserver/TDemoClub.h"
#include "testserver/TFaultInjector.h"
#include "testserver/TRequestLog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

namespace {

constexpr int KTickets = 20000;
constexpr int KDemoTickets = 300; // the demo club's own, 41-300 sold
constexpr double KStartBudgetMs = 1000;
constexpr double KActionBudgetMs = 50;

// The demo club grown to 20,000 sold tickets, paid or not, with stubs, tables and
// companies as a large gala has them.
void AddTickets(TProgramStation &aStation)
{
    QSqlDatabase db = aStation.Server().Database(aStation.Tenant());
    db.transaction();
    for (int n = KDemoTickets + 1; n <= KTickets; ++n) {
        const bool paid = n % 3 != 0;
        QVariantMap row{{u"FundRaisingName"_s, TDemoClub::FundRaising},
                        {u"BilletNo"_s, n},
                        {u"MemberID"_s, n % 10 + 1},
                        {u"Vendeur"_s, u"Vendeur %1"_s.arg(n % 10 + 1)},
                        {u"Vendu"_s, 1},
                        {u"Annule"_s, 0},
                        {u"PrixAvecTx"_s, 100.0},
                        {u"PrixSansTx"_s, 86.98},
                        {u"TimeStamp"_s, u"2025-09-02T09:00:00"_s},
                        {u"VenduDate"_s, u"2025-09-%1T12:00:00"_s.arg(n % 28 + 1, 2, 10, QChar(u'0'))},
                        {u"AcheteurNomComplet"_s, u"Acheteur Numéro %1"_s.arg(n)},
                        {u"AcheteurTel"_s, u"819-555-%1"_s.arg(n % 10000, 4, 10, QChar(u'0'))},
                        {u"AcheteurCouriel"_s, u"acheteur%1@example.org"_s.arg(n)},
                        {u"AcheteurVilleProv"_s, u"Brenmoor, QC"_s},
                        {u"BilletPaye"_s, paid ? u"True"_s : u"False"_s},
                        {u"PaiementRecu"_s, paid ? u"True"_s : u"False"_s},
                        {u"TalonRemis"_s, n % 4 != 0 ? u"True"_s : u"False"_s},
                        {u"TableTag"_s, u"Table %1"_s.arg(n / 10)}};
        if (paid)
            row.insert(u"BilletPayeDate"_s, u"2025-10-01T15:00:00"_s);
        if (n % 7 == 0)
            row.insert(u"AcheteurCompagnie"_s, u"Quincaillerie Brenmoor"_s);
        TDemoClub::Insert(db, u"Billets"_s, row);
    }
    db.commit();
}

// One door station: the server with the grown club, a settings file bound to it for
// door 1, and the window when one is open.
class TDoorBench
{
public:
    TDoorBench()
        : FStation({u"Wicketeer"_s, TBuildProfile::Full, TProgramStation::DemoTenant, true})
    {
        AddTickets(FStation);
        FStation.WriteSettingsWith([] {
            ini::DoorID = 1;
            ini::CurrentFundRaising = TDemoClub::FundRaising;
        });
    }

    ~TDoorBench() { Close(); }

    // Program start to the first shown window, in milliseconds.
    double Open()
    {
        Close();
        ini::ResetSettingsValues();
        QElapsedTimer timer;
        timer.start();
        FStation.CreateProgramObjects();
        FWindow = std::make_unique<TMainForm>();
        if (!FWindow->Bound())
            throw Exception(u"The door window did not bind to its club"_s);
        FWindow->show();
        if (!QTest::qWaitForWindowExposed(FWindow.get()))
            throw Exception(u"The door window was not shown"_s);
        const double elapsed = Milliseconds(timer);
        if (Cohortdesk->FDMemTableBillets->RecordCount() < KTickets - 40)
            throw Exception(u"The door window did not load the tickets"_s);
        CheckNoError();
        FStation.Server().Log().Clear();
        return elapsed;
    }

    void Close()
    {
        FWindow.reset();
        FStation.FreeProgramObjects();
    }

    TMainForm &Window() { return *FWindow; }
    template <typename T = QWidget> T *Find(const QString &aName) const
    {
        return FindControl<T>(*FWindow, aName);
    }
    QString Text(const QString &aLabel) const { return Find<QLabel>(aLabel)->text(); }

    void Scan(int aBilletNo)
    {
        auto *field = Find<QLineEdit>(u"txtCodebar"_s);
        field->setText(QString::number(aBilletNo));
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A sold ticket this station has not admitted yet.
    int NextFreshTicket() { return FNextFresh++; }

    void CheckNoError()
    {
        const QStringList errors = FStation.Prompts().Texts(TPromptKind::Error);
        if (!errors.isEmpty())
            throw Exception(errors.join(u'\n'));
        FStation.Prompts().Clear();
    }

    void ClearLog() { FStation.Server().Log().Clear(); }
    TFaultInjector &Faults() { return FStation.Server().Faults(); }

    static double Milliseconds(const QElapsedTimer &aTimer) { return double(aTimer.nsecsElapsed()) / 1e6; }

private:
    TProgramStation FStation;
    std::unique_ptr<TMainForm> FWindow;
    int FNextFresh = 1000;
};

TDoorBench *Bench = nullptr;
std::map<std::string, std::vector<double>> Samples;

// The time of one run; the run must have shown no error. The server's log is emptied so
// that it does not grow over the runs.
void Record(benchmark::State &aState, const char *aName, double aMilliseconds)
{
    Bench->CheckNoError();
    Bench->ClearLog();
    aState.SetIterationTime(aMilliseconds / 1000);
    Samples[aName].push_back(aMilliseconds);
}

template <typename TAction> void Guard(benchmark::State &aState, TAction aAction)
{
    try {
        aAction();
    } catch (const Exception &error) {
        aState.SkipWithError(error.Message().toStdString().c_str());
    }
}

void BM_DoorStart(benchmark::State &aState)
{
    Guard(aState, [&] {
        for (auto _ : aState)
            Record(aState, "start", Bench->Open());
    });
}

// A ticket admitted by this window, scanned again: the second scan is timed.
void BM_RepeatScan(benchmark::State &aState)
{
    Guard(aState, [&] {
        Bench->Open();
        for (auto _ : aState) {
            const int ticket = Bench->NextFreshTicket();
            Bench->Scan(ticket);
            if (Bench->Text(u"lblWarning"_s) != u"#%1 validé"_s.arg(ticket))
                throw Exception(u"Ticket %1 was not admitted: "_s.arg(ticket) + Bench->Text(u"lblWarning"_s));
            QElapsedTimer timer;
            timer.start();
            Bench->Scan(ticket);
            const double elapsed = TDoorBench::Milliseconds(timer);
            if (!Bench->Text(u"lblWarning"_s).startsWith(u"Billet déja entré à 20"_s) ||
                !Bench->Text(u"lblWarning"_s).endsWith(u"à la porte #1"_s))
                throw Exception(u"The repeat scan showed: "_s + Bench->Text(u"lblWarning"_s));
            Record(aState, "repeat scan", elapsed);
        }
    });
}

// The manual grid's erase of the selected ticket's entry.
void BM_Erase(benchmark::State &aState)
{
    Guard(aState, [&] {
        Bench->Open();
        QTest::mouseClick(Bench->Find(u"cmdManuel"_s), Qt::LeftButton);
        auto *grid = Bench->Find<QTableView>(u"grdBillet"_s);
        int row = 100;
        for (auto _ : aState) {
            grid->selectRow(row);
            row += 7;
            QElapsedTimer timer;
            timer.start();
            Bench->Find<QAction>(u"mnuEraseEntry"_s)->trigger();
            const double elapsed = TDoorBench::Milliseconds(timer);
            Record(aState, "erase", elapsed);
        }
    });
}

// A sale at the door through the sale dialog: from its Ok button to the presence count shown.
void BM_Sale(benchmark::State &aState)
{
    Guard(aState, [&] {
        Bench->Open();
        int number = KTickets + 1;
        for (auto _ : aState) {
            QElapsedTimer timer;
            bool filled = false;
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<TfrmSaleTicket *>(QApplication::activeModalWidget());
                if (dialog == nullptr)
                    return;
                FindControl<QLineEdit>(*dialog, u"txtNo"_s)->setText(QString::number(number));
                FindControl<QLineEdit>(*dialog, u"txtNom"_s)->setText(u"Jean D'Arc"_s);
                FindControl<QLineEdit>(*dialog, u"txtTelephone"_s)->setText(u"819-555-0012"_s);
                dialog->findChild<QComboBox *>(u"cboVendeur"_s)->setCurrentIndex(0);
                filled = true;
                timer.start();
                QTest::mouseClick(dialog->findChild<QPushButton *>(u"cmdOk"_s), Qt::LeftButton);
            });
            QTest::mouseClick(Bench->Find(u"cmdSaleTicket"_s), Qt::LeftButton);
            const double elapsed = TDoorBench::Milliseconds(timer);
            if (!filled)
                throw Exception(u"The sale dialog did not open"_s);
            ++number;
            Record(aState, "sale", elapsed);
        }
    });
}

// A sale whose answer a gateway loses (504) after the server stored it: the station looks it up
// and finds it its own, and the server's row takes the place of its own in the loaded tickets.
// No budget of its own; the sale above is its budget, and the look-up's part shows beside it.
void BM_SaleFoundAfterALostAnswer(benchmark::State &aState)
{
    Guard(aState, [&] {
        Bench->Open();
        int number = KTickets + 500;
        for (auto _ : aState) {
            TFault gateway{TFault::TKind::Gateway, 0, 1};
            gateway.Status = 504;
            Bench->Faults().Set(u"ApplyFDDatasetDelta"_s, gateway);
            QElapsedTimer timer;
            timer.start();
            Cohortdesk->AddTicketEntry(number, u"Jean D'Arc"_s, QString(), u"819-555-0012"_s, QString(),
                                       u"Vendeur 1"_s);
            const double elapsed = TDoorBench::Milliseconds(timer);
            if (!Cohortdesk->PendingSales().isEmpty() ||
                Cohortdesk->SalesNewsTold() !=
                    u"La vente en attente du billet #%1 est enregistrée."_s.arg(number))
                throw Exception(u"The sale was not found stored: "_s + Cohortdesk->SalesNewsTold());
            ++number;
            Record(aState, "sale found after a lost answer", elapsed);
        }
    });
}

// The refresh button: the reload that brings the other stations' changes, kept whole. No
// budget of its own; shown beside the others.
void BM_Refresh(benchmark::State &aState)
{
    Guard(aState, [&] {
        Bench->Open();
        for (auto _ : aState) {
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(Bench->Find(u"sbutRefresh"_s), Qt::LeftButton);
            Record(aState, "refresh", TDoorBench::Milliseconds(timer));
        }
    });
}

} // namespace

BENCHMARK(BM_DoorStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepeatScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Erase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaleFoundAfterALostAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Refresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int status = 0;
    try {
        TDoorBench bench;
        Bench = &bench;
        benchmark::RunSpecifiedBenchmarks();
        Bench = nullptr;
        std::printf("\nDoor at %d tickets, medians against their budgets:\n", KTickets);
        for (const auto &[name, budget] :
             std::vector<std::pair<std::string, double>>{{"start", KStartBudgetMs},
                                                         {"repeat scan", KActionBudgetMs},
                                                         {"erase", KActionBudgetMs},
                                                         {"sale", KActionBudgetMs},
                                                         {"refresh", 0}}) {
            std::vector<double> times = Samples[name];
            if (times.empty())
                continue;
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            if (budget <= 0)
                std::printf("  %-12s %9.1f ms (no budget)\n", name.c_str(), median);
            else
                std::printf("  %-12s %9.1f ms (budget %4.0f ms): %s\n", name.c_str(), median, budget,
                            median < budget ? "within" : "OVER");
        }
    } catch (const Exception &error) {
        std::fprintf(stderr, "bench_door: %s\n", qPrintable(error.Message()));
        status = 1;
    }
    benchmark::Shutdown();
    return status;
}
