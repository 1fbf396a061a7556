// Goals of the memory table on a 20,000-ticket table with the ticket columns, each printed
// at the end of the run beside its goal, from the figures of the same run:
// - JSON load at most 1.0 x a bare QJsonDocument::fromJson of the same bytes;
// - binary save + load at most 0.3 x the JSON load, on the tickets and on a table of text
//   columns;
// - the manual-mode filter and a Locate on the ticket number under 1 ms each;
// - memory per loaded row at most 2 x the row's size in the binary stream.
#include "platform/memtable/TMemTable.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Row count of both generated streams. MemoryPerRow divides by it and the Locate benchmarks derive
// ticket numbers from it, so each stream must hold exactly this many rows.
constexpr int KTickets = 20000;

// One entry of the ticket table's layout. Size is given for String columns and stays 0 for the
// other types.
struct TColumn
{
    const char *Name;
    TFieldType Type;
    int Size;
};

// The 39 ticket columns. TicketStream sets values by these names, so a renamed column must be
// renamed there too. Some columns, such as AnnuleDate, PaiementRecuNote and TableTag, get no value
// there, which keeps columns without data in the measured stream.
const TColumn KColumns[] = {
    {"BilletID", TFieldType::Integer, 0},          {"Vendu", TFieldType::Boolean, 0},
    {"VenduDate", TFieldType::DateTime, 0},        {"Annule", TFieldType::Boolean, 0},
    {"AnnuleDate", TFieldType::DateTime, 0},       {"FundRaisingName", TFieldType::String, 50},
    {"BilletNo", TFieldType::Integer, 0},          {"MemberID", TFieldType::Integer, 0},
    {"Vendeur", TFieldType::String, 50},           {"AcheteurNomComplet", TFieldType::String, 75},
    {"AcheteurCompagnie", TFieldType::String, 50}, {"AcheteurTel", TFieldType::String, 12},
    {"AcheteurCouriel", TFieldType::String, 50},   {"AcheteurAdresse", TFieldType::String, 100},
    {"AcheteurVilleProv", TFieldType::String, 50}, {"AcheteurCodePostal", TFieldType::String, 12},
    {"TalonRemis", TFieldType::Boolean, 0},        {"TalonRemisDate", TFieldType::DateTime, 0},
    {"PaiementRecu", TFieldType::Boolean, 0},      {"PaiementRecuNote", TFieldType::String, 150},
    {"BilletPaye", TFieldType::Boolean, 0},        {"BilletPayeDate", TFieldType::DateTime, 0},
    {"TableTag", TFieldType::String, 50},          {"DoorID", TFieldType::Integer, 0},
    {"DoorTime", TFieldType::DateTime, 0},         {"PrixAvecTx", TFieldType::Single, 0},
    {"PrixSansTx", TFieldType::Single, 0},         {"ThanksLtr", TFieldType::Boolean, 0},
    {"ThanksLtrDate", TFieldType::DateTime, 0},    {"IsWebSale", TFieldType::Boolean, 0},
    {"InvoiceGen", TFieldType::Boolean, 0},        {"InvoiceGenDate", TFieldType::DateTime, 0},
    {"TicketGen", TFieldType::Boolean, 0},         {"TicketGenDate", TFieldType::DateTime, 0},
    {"InvoiceSend", TFieldType::Boolean, 0},       {"InvoiceSendDate", TFieldType::DateTime, 0},
    {"TicketSend", TFieldType::Boolean, 0},        {"TicketSendDate", TFieldType::DateTime, 0},
    {"TimeStamp", TFieldType::DateTime, 0},
};

// Exactly 20 names, because both generators take an index modulo 20. The accented ones are UTF-8,
// so they are read with QString::fromUtf8 and not as Latin-1 like the column names.
const char *const KLastNames[] = {"Tremblay", "Gagnon",    "Roy",      "Côté",     "Bouchard",
                                  "Gauthier", "Morin",     "Lavoie",   "Fortin",   "Gagné",
                                  "Ouellet",  "Pelletier", "Bélanger", "Lévesque", "Trudeau",
                                  "Bergeron", "Leblanc",   "Paquette", "Girard",   "Simard"};

// A dataset stream as the club server answers it: the sold tickets of one fund raising.
const QByteArray &TicketStream()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The benchmarks ask for the stream before their timed loop, which keeps the cost of
    // generating it out of the figures.
    static const QByteArray stream = [] {
        TMemTable table;
        table.SetTableName(QStringLiteral("Billets"));
        for (const TColumn &column : KColumns)
            table.AddField(QLatin1String(column.Name), column.Type, column.Size);
        table.Open();
        const QDateTime sold(QDate(2025, 11, 1), QTime(10, 0));
        // Looks the field up by name for each value. That is slow, but it happens only while the
        // stream is being built.
        auto set = [&table](const char *aName, const QVariant &aValue) {
            table.FieldByName(QLatin1String(aName))->SetAsVariant(aValue);
        };
        // Values derive from i alone, so each run measures the same data. The moduli mix filled
        // and empty fields: DoorID is set on every third row, as 1 or 2, so row 3 gets door 2 at
        // 19:03 while rows 4 and 5 get no door. BilletNo is i + 1 and so runs from 1 to 20,000
        // without gaps, which the Locate benchmarks count on.
        for (int i = 0; i < KTickets; ++i) {
            table.Append();
            const QString buyer =
                QString::fromUtf8(KLastNames[i % 20]) + QStringLiteral(", Client %1").arg(i);
            set("BilletID", i + 1);
            set("Vendu", true);
            set("VenduDate", sold.addSecs(i * 60));
            set("Annule", i % 50 == 0);
            set("FundRaisingName", QStringLiteral("Souper d'été 2025"));
            set("BilletNo", i + 1);
            set("MemberID", i % 40);
            set("Vendeur", QStringLiteral("Vendeur %1").arg(i % 40));
            set("AcheteurNomComplet", buyer);
            set("AcheteurCompagnie",
                i % 3 ? QVariant() : QVariant(QStringLiteral("Compagnie %1 inc.").arg(i % 97)));
            set("AcheteurTel", QStringLiteral("514-555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            set("AcheteurCouriel", QStringLiteral("client%1@exemple.ca").arg(i));
            set("AcheteurAdresse", QStringLiteral("%1, rue Principale").arg(i % 900 + 1));
            set("AcheteurVilleProv", QStringLiteral("Montréal, QC"));
            set("AcheteurCodePostal", QStringLiteral("H2X 1Y4"));
            set("TalonRemis", i % 4 != 0);
            set("TalonRemisDate", i % 4 ? QVariant(sold.addDays(3)) : QVariant());
            set("PaiementRecu", i % 5 != 0);
            set("BilletPaye", i % 5 != 0);
            set("BilletPayeDate", i % 5 ? QVariant(sold.addDays(2)) : QVariant());
            set("DoorID", i % 3 == 0 ? QVariant(i % 2 + 1) : QVariant());
            set("DoorTime",
                i % 3 == 0 ? QVariant(QDateTime(QDate(2025, 12, 14), QTime(19, i % 60))) : QVariant());
            set("PrixAvecTx", 50.0);
            set("PrixSansTx", 43.49);
            set("ThanksLtr", false);
            set("IsWebSale", i % 7 == 0);
            set("InvoiceGen", false);
            set("TicketGen", true);
            set("TicketGenDate", sold);
            set("InvoiceSend", false);
            set("TicketSend", true);
            set("TicketSendDate", sold);
            set("TimeStamp", sold.addSecs(i));
            table.Post();
        }
        table.CommitUpdates();
        return table.SaveToBytes(TStorageFormat::Json);
    }();
    return stream;
}

// A table of 39 text columns of the same size as the tickets: a third of them unique per row,
// a third repeating among a few values, a third longer notes with accents.
const QByteArray &TextStream()
{
    static const QByteArray stream = [] {
        // Matches the number of ticket columns. The integer TexteID is one of the 39, so the loop
        // below starts at 1 and adds Texte1 to Texte38.
        constexpr int KColumnCount = 39;
        TMemTable table;
        table.SetTableName(QStringLiteral("Textes"));
        table.AddField(QStringLiteral("TexteID"), TFieldType::Integer);
        // Field pointers kept from AddField to spare a name lookup per value. They are used after
        // Open and across all the appended rows, so they must stay valid for the table's life.
        // Index 0 is Texte1.
        QList<TField *> fields;
        for (int c = 1; c < KColumnCount; ++c)
            fields.append(table.AddField(QStringLiteral("Texte%1").arg(c), TFieldType::String, 100));
        table.Open();
        for (int i = 0; i < KTickets; ++i) {
            table.Append();
            table.FieldByName(QStringLiteral("TexteID"))->SetAsInteger(i + 1);
            for (int c = 0; c < fields.size(); ++c) {
                QString text;
                // The column's index picks its kind of text, so a column keeps one kind on all
                // rows. Row 0 of index 3 reads "Côté 3, client 0". Index 1 cycles through 50
                // values, row 49 giving (49 + 1) % 50 = 0. The longest notes stay under 50
                // characters, well within the declared 100.
                switch (c % 3) {
                case 0:
                    text = QStringLiteral("%1 %2, client %3")
                               .arg(QString::fromUtf8(KLastNames[(i + c) % 20]))
                               .arg(c)
                               .arg(i);
                    break;
                case 1:
                    text = QStringLiteral("Valeur répétée %1").arg((i + c) % 50);
                    break;
                default:
                    text = QStringLiteral("Remarque n° %1 : payé à la porte, table %2")
                               .arg(i * 7 + c)
                               .arg(i % 60);
                    break;
                }
                fields[c]->SetAsString(text);
            }
            table.Post();
        }
        table.CommitUpdates();
        return table.SaveToBytes(TStorageFormat::Json);
    }();
    return stream;
}

// Chooses the data from the benchmark's first argument: 0 is the tickets, anything else the text
// columns. Only benchmarks registered with Arg may call it, as range(0) needs an argument to read.
const QByteArray &StreamOf(const benchmark::State &aState)
{
    return aState.range(0) == 0 ? TicketStream() : TextStream();
}

// The yardstick for the JSON load: Qt's parser alone on the same bytes, with no table filled.
// Destroying the document falls inside the timed loop as well.
void BM_JsonParseBare(benchmark::State &aState)
{
    const QByteArray &stream = StreamOf(aState);
    for (auto _ : aState) {
        QJsonDocument document = QJsonDocument::fromJson(stream);
        benchmark::DoNotOptimize(document);
    }
    aState.counters["bytes"] = double(stream.size());
}

void BM_JsonLoad(benchmark::State &aState)
{
    const QByteArray &stream = StreamOf(aState);
    // One table serves all rounds, so from the second round on a load also replaces the 20,000
    // rows of the round before.
    TMemTable table;
    for (auto _ : aState) {
        table.LoadFromBytes(stream, TStorageFormat::Json);
        benchmark::DoNotOptimize(table.RecordCount());
    }
}

void BM_BinarySaveLoad(benchmark::State &aState)
{
    // The JSON load here only fills the source table and is not timed. The source is not changed
    // in the loop, so each round saves the same content.
    TMemTable table;
    table.LoadFromBytes(StreamOf(aState), TStorageFormat::Json);
    TMemTable reloaded;
    qsizetype size = 0;
    for (auto _ : aState) {
        const QByteArray saved = table.SaveToBytes(TStorageFormat::Binary);
        reloaded.LoadFromBytes(saved, TStorageFormat::Binary);
        size = saved.size();
        benchmark::DoNotOptimize(reloaded.RecordCount());
    }
    aState.counters["bytes"] = double(size);
}

// The two halves of the round trip, to see where its time goes.
void BM_BinarySave(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(StreamOf(aState), TStorageFormat::Json);
    for (auto _ : aState)
        benchmark::DoNotOptimize(table.SaveToBytes(TStorageFormat::Binary));
}

void BM_BinaryLoad(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(StreamOf(aState), TStorageFormat::Json);
    const QByteArray saved = table.SaveToBytes(TStorageFormat::Binary);
    // Reused between rounds as in the full round trip, so that the two halves can be compared with
    // it.
    TMemTable reloaded;
    for (auto _ : aState) {
        reloaded.LoadFromBytes(saved, TStorageFormat::Binary);
        benchmark::DoNotOptimize(reloaded.RecordCount());
    }
}

void BM_ManualModeFilter(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
    // Filtering is switched on before the loop, so each SetFilter below acts on the rows and not
    // just on a stored text.
    table.SetFiltered(true);
    // Two texts of the same filter, so that each round parses and applies it anew.
    const QString filters[] = {QStringLiteral("DoorID < 1 AND lower(AcheteurNomComplet) = 'tr*'"),
                               QStringLiteral("DoorID < 1 AND lower(AcheteurNomComplet) = 'tr*' ")};
    int round = 0;
    for (auto _ : aState) {
        // Alternates the two texts: round 0 takes the first, round 1 the second, round 2 the first
        // again. Setting the same text twice running could be answered without any work.
        table.SetFilter(filters[round++ % 2]);
        benchmark::DoNotOptimize(table.RecordCount());
    }
    aState.counters["rows"] = table.RecordCount();
}

void BM_Locate(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
    for (auto _ : aState) {
        // Puts the cursor back on the first row, so no round starts on the ticket it is about to
        // look for. Number 19,999 sits on the last row but one, near the far end for a search that
        // walks the rows. The reported time is a mean over the rounds, so any work done once by
        // the first Locate is spread over them.
        table.First();
        benchmark::DoNotOptimize(table.Locate(QStringLiteral("BilletNo"), KTickets - 1));
    }
}

// The door's round: find the scanned ticket, write its entry; the index on the ticket number
// stays valid across the writes of other fields.
void BM_LocateAndScan(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
    // Fetched once after the load and reused, so the loop times the search and the write, not a
    // field lookup by name.
    TField *door = table.FieldByName(QStringLiteral("DoorID"));
    int round = 0;
    for (auto _ : aState) {
        // Jumps about the table instead of walking it in order: the first rounds ask for tickets
        // 1, 7920, 15839 and 3758. As 7919 shares no factor with 20,000, the first 20,000 rounds
        // visit each ticket once.
        const int number = (round++ * 7919) % KTickets + 1;
        if (table.Locate(QStringLiteral("BilletNo"), number)) {
            table.Edit();
            door->SetAsInteger(1);
            table.Post();
        }
    }
}

// Heap bytes a loaded table holds per row, against the row's size in the binary stream.
struct TMemoryFigure
{
    double PerRow = 0;
    // The whole stream divided by the rows, so whatever it holds besides the rows is shared out
    // among them.
    double StreamPerRow = 0;
};

// Measures the growth of the allocator's in-use bytes while one table is loaded from the binary
// stream. The calls mallinfo2 and malloc_trim belong to glibc, so this bench builds only against
// it.
TMemoryFigure MemoryPerRow(const QByteArray &aStream)
{
    TMemoryFigure figure;
    TMemTable source;
    source.LoadFromBytes(aStream, TStorageFormat::Json);
    const QByteArray binary = source.SaveToBytes(TStorageFormat::Binary);
    // The source table is needed only to make the binary stream, so it is closed before the first
    // reading.
    source.Close();
    figure.StreamPerRow = double(binary.size()) / KTickets;
    malloc_trim(0);
    // Read once the binary stream exists, so that buffer is in both readings and cancels out of
    // the difference.
    const size_t before = mallinfo2().uordblks;
    {
        TMemTable table;
        table.LoadFromBytes(binary, TStorageFormat::Binary);
        // Must be read while the table is still alive, hence the inner block, which destroys it
        // only after the figure is taken.
        const size_t after = mallinfo2().uordblks;
        // Both readings become double before the subtraction, because an unsigned difference would
        // wrap if the second were smaller.
        figure.PerRow = (double(after) - double(before)) / table.RecordCount();
    }
    return figure;
}

// Keeps the time of each benchmark of the run, for the goals printed at the end.
class TGoalReporter : public benchmark::ConsoleReporter
{
public:
    // The base class is called first, so the usual console lines still appear. Aggregates and
    // failed runs are not kept. The key includes the argument, as in "BM_JsonLoad/0", and with
    // repetitions the last one replaces those before it.
    void ReportRuns(const std::vector<Run> &aRuns) override
    {
        ConsoleReporter::ReportRuns(aRuns);
        for (const Run &run : aRuns) {
            // The adjusted time is per iteration and in the benchmark's own unit. It is
            // milliseconds only because each registration below asks for kMillisecond, so a new
            // one whose figure is read through Ms must do the same.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                FMilliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    // Gives 0 for a benchmark that did not run or failed, which main uses to recognise an
    // incomplete run.
    double Ms(const std::string &aName) const
    {
        const auto it = FMilliseconds.find(aName);
        return it == FMilliseconds.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> FMilliseconds;
};

// Prints one figure beside its limit. bStrict decides the boundary: a figure of exactly 1.0 meets
// a "<=" goal of 1.0 but misses a "<" one. The verdict is only printed and does not reach the exit
// code.
void Goal(const char *aWhat, double aFigure, const char *aUnit, double aLimit, bool bStrict = false)
{
    const bool met = bStrict ? aFigure < aLimit : aFigure <= aLimit;
    std::printf("  %-58s %9.4f%-3s goal %s %.2f%s  %s\n", aWhat, aFigure, aUnit, bStrict ? "<" : "<=", aLimit,
                aUnit, met ? "met" : "MISSED");
}

} // namespace

// Arg(0) and Arg(1) register the tickets and the text columns as separate benchmarks, named with
// the suffixes /0 and /1. main looks the times up by these exact names.
BENCHMARK(BM_JsonParseBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySaveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// No Arg from here on: these run on the tickets only and their names carry no suffix.
BENCHMARK(BM_ManualModeFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateAndScan)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Takes the library's own options out of argv, so whatever is left is unknown and ends the
    // program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The ratios compare times from this same run, so the machine's speed largely cancels out. A
    // JSON load of 30 ms against a bare parse of 40 ms would give 0.75 x.
    const double bare = reporter.Ms("BM_JsonParseBare/0");
    const double json = reporter.Ms("BM_JsonLoad/0");
    const double binary = reporter.Ms("BM_BinarySaveLoad/0");
    const double textJson = reporter.Ms("BM_JsonLoad/1");
    const double textBinary = reporter.Ms("BM_BinarySaveLoad/1");
    if (bare <= 0 || json <= 0 || binary <= 0 || textJson <= 0 || textBinary <= 0)
        return 0; // a filtered run: no goals to compare
    // Taken after the timed benchmarks, so the extra loads do not disturb them. Both streams
    // already exist by then and are not generated again.
    const TMemoryFigure tickets = MemoryPerRow(TicketStream());
    const TMemoryFigure texts = MemoryPerRow(TextStream());
    std::printf("\nGoals (%d rows, figures of this run):\n", KTickets);
    Goal("JSON load / bare QJsonDocument::fromJson", json / bare, "x", 1.0);
    Goal("binary save + load / JSON load, tickets", binary / json, "x", 0.3);
    Goal("binary save + load / JSON load, text columns", textBinary / textJson, "x", 0.3);
    Goal("manual-mode filter", reporter.Ms("BM_ManualModeFilter"), "ms", 1.0, true);
    Goal("Locate on the ticket number", reporter.Ms("BM_Locate"), "ms", 1.0, true);
    std::printf("  memory per ticket row %.0f bytes, in the binary stream %.0f bytes\n", tickets.PerRow,
                tickets.StreamPerRow);
    Goal("memory per row / binary stream per row, tickets", tickets.PerRow / tickets.StreamPerRow, "x", 2.0);
    std::printf("  memory per text row %.0f bytes, in the binary stream %.0f bytes\n", texts.PerRow,
                texts.StreamPerRow);
    Goal("memory per row / binary stream per row, text columns", texts.PerRow / texts.StreamPerRow, "x", 2.0);
    return 0;
}
