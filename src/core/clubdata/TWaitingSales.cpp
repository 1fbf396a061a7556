#include "core/clubdata/TWaitingSales.h"

#include "core/clubdata/TClubCacheFiles.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

const QString TWaitingSales::FileName = u"VentesEnAttente.mtb"_s;

namespace {

// What a volunteer types for a sale: the same values whole are the same sale.
const QStringList BuyerFields = {u"AcheteurNomComplet"_s, u"AcheteurCompagnie"_s, u"AcheteurTel"_s,
                                 u"AcheteurCouriel"_s, u"Vendeur"_s};

QString TextOf(const TMemTable &aTable, const QString &aField)
{
    const TField *field = aTable.FindField(aField);
    return field ? field->AsString() : QString();
}

// To the second, whatever time zone a reader gave it.
QString MomentOf(const TMemTable &aTable, const QString &aField)
{
    const TField *field = aTable.FindField(aField);
    if (!field || field->IsNull())
        return QString();
    return field->AsDateTime().toString(u"yyyyMMddHHmmss"_s);
}

} // namespace

TWaitingSales::TWaitingSales()
    : FTries(std::make_unique<TMemTable>())
{
    FTries->SetCachedUpdates(false);
}

TWaitingSales::~TWaitingSales() = default;

bool TWaitingSales::IsSale(const TMemTable &aTable, const QString &aFundRaisingName, int aBilletNo)
{
    return aTable.FieldByName(u"BilletNo"_s)->AsInteger() == aBilletNo &&
           aTable.FieldByName(u"FundRaisingName"_s)->AsString() == aFundRaisingName;
}

void TWaitingSales::AddTry(const TMemTable &aTickets)
{
    if (!FTries->Active()) {
        FTries->ClearFields();
        for (const TField *field : aTickets.Fields()) {
            if (field->Kind() == TFieldKind::Data)
                FTries->AddField(field->FieldName(), field->DataType(), field->Size());
        }
        FTries->Open();
    }
    FTries->Append();
    for (TField *field : FTries->Fields()) {
        if (const TField *typed = aTickets.FindField(field->FieldName()))
            field->SetAsVariant(typed->AsVariant());
    }
    FTries->Post();
}

bool TWaitingSales::IsOwn(const TMemTable &aServerRow, int aDoorID) const
{
    const TField *door = aServerRow.FindField(u"DoorID"_s);
    if (!door || door->IsNull() || door->AsInteger() != aDoorID || !FTries->Active())
        return false;
    const QString fundRaising = TextOf(aServerRow, u"FundRaisingName"_s);
    const int billetNo = aServerRow.FieldByName(u"BilletNo"_s)->AsInteger();
    const QString moment = MomentOf(aServerRow, u"TimeStamp"_s);
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        if (!IsSale(*FTries, fundRaising, billetNo))
            continue;
        if (!moment.isEmpty() && moment == MomentOf(*FTries, u"TimeStamp"_s))
            return true;
        if (std::all_of(BuyerFields.cbegin(), BuyerFields.cend(), [&](const QString &aField) {
                return TextOf(aServerRow, aField) == TextOf(*FTries, aField);
            }))
            return true;
    }
    return false;
}

bool TWaitingSales::Waits(const QString &aFundRaisingName, int aBilletNo) const
{
    return FWaiting.contains(qMakePair(aFundRaisingName, aBilletNo));
}

void TWaitingSales::SetWaiting(const QString &aFundRaisingName, int aBilletNo)
{
    if (!Waits(aFundRaisingName, aBilletNo))
        FWaiting.append(qMakePair(aFundRaisingName, aBilletNo));
}

void TWaitingSales::Forget(const QString &aFundRaisingName, int aBilletNo)
{
    FWaiting.removeAll(qMakePair(aFundRaisingName, aBilletNo));
    if (!FTries->Active())
        return;
    FTries->First();
    while (!FTries->Eof()) {
        if (IsSale(*FTries, aFundRaisingName, aBilletNo))
            FTries->Delete();
        else
            FTries->Next();
    }
}

bool TWaitingSales::IsEmpty() const
{
    return FWaiting.isEmpty();
}

void TWaitingSales::Save()
{
    if (FWaiting.isEmpty()) {
        if (!FOnDisk)
            return;
        const QString path = TClubCacheFiles::Find(FileName);
        if (!path.isEmpty() && !QFile::remove(path))
            throw EInOutError(u"Impossible de supprimer le fichier %1"_s.arg(path));
        FOnDisk = false;
        return;
    }
    // Only the tries of the sales that wait: a sale sent now and stored has none left.
    TMemTable kept;
    kept.SetCachedUpdates(false);
    for (const TField *field : FTries->Fields())
        kept.AddField(field->FieldName(), field->DataType(), field->Size());
    kept.Open();
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        if (!Waits(TextOf(*FTries, u"FundRaisingName"_s), FTries->FieldByName(u"BilletNo"_s)->AsInteger()))
            continue;
        kept.Append();
        for (int index = 0; index < FTries->FieldCount(); ++index)
            kept.Fields().at(index)->SetAsVariant(FTries->Fields().at(index)->AsVariant());
        kept.Post();
    }
    TClubCacheFiles::Save(kept, FileName);
    FOnDisk = true;
}

bool TWaitingSales::Load()
{
    auto read = std::make_unique<TMemTable>();
    read->SetCachedUpdates(false);
    if (!TClubCacheFiles::Load(*read, FileName))
        return false;
    FOnDisk = true;
    FTries = std::move(read);
    FWaiting.clear();
    for (FTries->First(); !FTries->Eof(); FTries->Next())
        SetWaiting(TextOf(*FTries, u"FundRaisingName"_s), FTries->FieldByName(u"BilletNo"_s)->AsInteger());
    return true;
}

QList<int> TWaitingSales::AppendTo(TMemTable &aTickets) const
{
    QList<int> appended;
    if (!FTries->Active())
        return appended;
    if (!aTickets.Active())
        aTickets.Open();
    // The sales the log holds already.
    QList<QPair<QString, int>> logged;
    const std::unique_ptr<TMemTable> changes = aTickets.Delta();
    for (changes->First(); !changes->Eof(); changes->Next()) {
        if (changes->UpdateStatus() == TUpdateStatus::Inserted)
            logged.append(qMakePair(TextOf(*changes, u"FundRaisingName"_s),
                                    changes->FieldByName(u"BilletNo"_s)->AsInteger()));
    }
    for (const QPair<QString, int> &sale : FWaiting) {
        if (logged.contains(sale))
            continue;
        // The last try of the sale is what the volunteer typed last.
        int last = 0;
        for (FTries->First(); !FTries->Eof(); FTries->Next()) {
            if (IsSale(*FTries, sale.first, sale.second))
                last = FTries->RecNo();
        }
        if (last == 0)
            continue;
        FTries->SetRecNo(last);
        aTickets.Append();
        for (const TField *field : FTries->Fields()) {
            if (field->FieldName().compare(u"BilletID"_s, Qt::CaseInsensitive) == 0)
                continue;
            if (TField *ticket = aTickets.FindField(field->FieldName());
                ticket && ticket->Kind() == TFieldKind::Data)
                ticket->SetAsVariant(field->AsVariant());
        }
        aTickets.Post();
        appended.append(sale.second);
    }
    return appended;
}
