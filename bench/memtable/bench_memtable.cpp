// Budgets of the memory table on a 20,000-ticket table with the ticket columns:
// JSON load at most 2 x a bare QJsonDocument::fromJson of the same bytes, binary save + load
// at most 0.5 x the JSON load, the manual-mode filter and a Locate under 5 ms each.
#include "platform/memtable/TMemTable.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int KTickets = 20000;

struct TColumn
{
    const char *Name;
    TFieldType Type;
    int Size;
};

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

const char *const KLastNames[] = {"Tremblay", "Gagnon",    "Roy",      "Côté",     "Bouchard",
                                  "Gauthier", "Morin",     "Lavoie",   "Fortin",   "Gagné",
                                  "Ouellet",  "Pelletier", "Bélanger", "Lévesque", "Trudeau",
                                  "Bergeron", "Leblanc",   "Paquette", "Girard",   "Simard"};

// A dataset stream as the club server answers it: the sold tickets of one fund raising.
const QByteArray &TicketStream()
{
    static const QByteArray stream = [] {
        TMemTable table;
        table.SetTableName(QStringLiteral("Billets"));
        for (const TColumn &column : KColumns)
            table.AddField(QLatin1String(column.Name), column.Type, column.Size);
        table.Open();
        const QDateTime sold(QDate(2025, 11, 1), QTime(10, 0));
        auto set = [&table](const char *aName, const QVariant &aValue) {
            table.FieldByName(QLatin1String(aName))->SetAsVariant(aValue);
        };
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

void BM_JsonParseBare(benchmark::State &aState)
{
    const QByteArray &stream = TicketStream();
    for (auto _ : aState) {
        QJsonDocument document = QJsonDocument::fromJson(stream);
        benchmark::DoNotOptimize(document);
    }
    aState.counters["bytes"] = double(stream.size());
}

void BM_JsonLoad(benchmark::State &aState)
{
    const QByteArray &stream = TicketStream();
    TMemTable table;
    for (auto _ : aState) {
        table.LoadFromBytes(stream, TStorageFormat::Json);
        benchmark::DoNotOptimize(table.RecordCount());
    }
}

void BM_BinarySaveLoad(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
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
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
    for (auto _ : aState)
        benchmark::DoNotOptimize(table.SaveToBytes(TStorageFormat::Binary));
}

void BM_BinaryLoad(benchmark::State &aState)
{
    TMemTable table;
    table.LoadFromBytes(TicketStream(), TStorageFormat::Json);
    const QByteArray saved = table.SaveToBytes(TStorageFormat::Binary);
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
    table.SetFiltered(true);
    // Two texts of the same filter, so that each round parses and applies it anew.
    const QString filters[] = {QStringLiteral("DoorID < 1 AND lower(AcheteurNomComplet) = 'tr*'"),
                               QStringLiteral("DoorID < 1 AND lower(AcheteurNomComplet) = 'tr*' ")};
    int round = 0;
    for (auto _ : aState) {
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
        table.First();
        benchmark::DoNotOptimize(table.Locate(QStringLiteral("BilletNo"), KTickets - 1));
    }
}

} // namespace

BENCHMARK(BM_JsonParseBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySaveLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualModeFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
