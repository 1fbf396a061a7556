/*
 * Remembers what this station sent for each ticket sale, so that a later answer from the server
 * can be matched to it. AddTry stores a row in FTries before a send; SetWaiting and SetMayBeStored
 * record how a failed send ended, and Forget drops the sale once it is settled. A sale is
 * identified everywhere by its fund raising name and ticket number together. Save writes the tries
 * of the waiting sales to disk, Load brings them back at the next start, and AppendTo then puts
 * them into the tickets' change log to be sent. Scans move the single cursor of FTries, even in
 * const methods, so each one begins with First and none may be nested in another.
 */
#include "core/clubdata/TWaitingSales.h"

#include "core/clubdata/TClubCacheFiles.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/files/TWholeFile.h"
#include "platform/memtable/TMemTable.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

// Save and Load both find the file by this name: if it changes, the sales left by an earlier run
// are no longer found.
const QString TWaitingSales::FileName = u"VentesEnAttente.mtb"_s;

namespace {

// The table's name in the file: what this program writes there, and nothing else.
const QString TableName = u"VentesEnAttente"_s;
// Beside the ticket's own fields, each try says which club it belongs to, and whether a send
// that carried it lost its answer.
const QString ClubServerField = u"ClubServeur"_s;
const QString ClubBaseField = u"ClubBase"_s;
const QString AnswerLostField = u"ReponsePerdue"_s;

// The club the station is bound to now: its server, and its database there.
QString CurrentServer()
{
    // Stored in lower case with the outer spaces gone, so " Club-A " and "club-a" are one server.
    return uINIOperation::BaseURL.trimmed().toLower();
}

QString CurrentBase()
{
    // The database name counts the same with or without its extension: "Club1.SDB" and "Club1"
    // both give "Club1". The rest keeps its case, and Load compares it exactly.
    QString base = uINIOperation::DBName.trimmed();
    if (base.endsWith(u".sdb"_s, Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

// What a volunteer types for a sale: the same values whole are the same sale.
const QStringList BuyerFields = {u"AcheteurNomComplet"_s, u"AcheteurCompagnie"_s, u"AcheteurTel"_s,
                                 u"AcheteurCouriel"_s, u"Vendeur"_s};

QString TextOf(const TMemTable &aTable, const QString &aField)
{
    // A missing column reads as empty text, so a file or a server row without one of the optional
    // buyer columns can still be compared.
    const TField *field = aTable.FindField(aField);
    return field ? field->AsString() : QString();
}

// To the second, whatever time zone a reader gave it.
QString MomentOf(const TMemTable &aTable, const QString &aField)
{
    const TField *field = aTable.FindField(aField);
    // No value gives an empty text, which IsOwn must not take for a moment. Otherwise fractions of
    // a second are dropped: 14:07:09.250 and 14:07:09.900 both end in 140709.
    if (!field || field->IsNull())
        return QString();
    return field->AsDateTime().toString(u"yyyyMMddHHmmss"_s);
}

} // namespace

TWaitingSales::TWaitingSales()
    : FTries(std::make_unique<TMemTable>())
{
    // The tries are rewritten whole by Save and are never sent from this table, so it needs no
    // change log of its own.
    FTries->SetCachedUpdates(false);
}

// Defined here because the header only declares TMemTable, and unique_ptr needs the complete type
// to delete it.
TWaitingSales::~TWaitingSales() = default;

bool TWaitingSales::IsSale(const TMemTable &aTable, const QString &aFundRaisingName, int aBilletNo)
{
    // Both parts must match, the name to the exact case: ticket 12 of one fund raising is not
    // ticket 12 of another.
    return aTable.FieldByName(u"BilletNo"_s)->AsInteger() == aBilletNo &&
           aTable.FieldByName(u"FundRaisingName"_s)->AsString() == aFundRaisingName;
}

void TWaitingSales::AddTry(const TMemTable &aTickets)
{
    // The columns are set up once, from the first ticket table seen, unless Load has already
    // opened a list read from the file. Later tries are copied by column name into that layout.
    if (!FTries->Active()) {
        FTries->ClearFields();
        for (const TField *field : aTickets.Fields()) {
            // Only stored columns are taken: a calculated or lookup column depends on handlers or
            // other tables that this list does not have.
            if (field->Kind() == TFieldKind::Data)
                FTries->AddField(field->FieldName(), field->DataType(), field->Size());
        }
        FTries->AddField(ClubServerField, TFieldType::String, 250);
        FTries->AddField(ClubBaseField, TFieldType::String, 250);
        FTries->AddField(AnswerLostField, TFieldType::Boolean);
        // NotWaitingSales refuses a file whose table has another name.
        FTries->SetTableName(TableName);
        FTries->Open();
    }
    FTries->Append();
    for (TField *field : FTries->Fields()) {
        if (const TField *typed = aTickets.FindField(field->FieldName()))
            field->SetAsVariant(typed->AsVariant());
    }
    // Set after the copy, so that the club is the one bound at the moment of this try whatever the
    // ticket row holds.
    FTries->FieldByName(ClubServerField)->SetAsString(CurrentServer());
    FTries->FieldByName(ClubBaseField)->SetAsString(CurrentBase());
    FTries->FieldByName(AnswerLostField)->SetAsBoolean(false);
    FTries->Post();
}

bool TWaitingSales::IsOwn(const TMemTable &aServerRow, int aDoorID) const
{
    const TField *door = aServerRow.FindField(u"DoorID"_s);
    // The null test comes before the comparison, so a row without a door never passes for a sale
    // of this station, whatever number a null reads as.
    if (!door || door->IsNull() || door->AsInteger() != aDoorID || !FTries->Active())
        return false;
    const QString fundRaising = TextOf(aServerRow, u"FundRaisingName"_s);
    const int billetNo = aServerRow.FieldByName(u"BilletNo"_s)->AsInteger();
    const QString moment = MomentOf(aServerRow, u"TimeStamp"_s);
    // Every try is compared, not just the last, since any of them may be the one that was stored.
    // If a sale went at 14:07:09 and again at 14:08:30 with another buyer, a server row stamped
    // 14:07:09 still matches the first try.
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        if (!IsSale(*FTries, fundRaising, billetNo))
            continue;
        // Without the empty test, two rows lacking a time stamp would count as the same moment.
        if (!moment.isEmpty() && moment == MomentOf(*FTries, u"TimeStamp"_s))
            return true;
        // With another time stamp, all five texts must be equal; one different digit in the
        // telephone number is enough to fail.
        if (std::all_of(BuyerFields.cbegin(), BuyerFields.cend(), [&](const QString &aField) {
                return TextOf(aServerRow, aField) == TextOf(*FTries, aField);
            }))
            return true;
    }
    return false;
}

bool TWaitingSales::Waits(const QString &aFundRaisingName, int aBilletNo) const
{
    // Only the waiting list is consulted: a try recorded by AddTry does not make its sale wait
    // until SetWaiting is called.
    return FWaiting.contains(qMakePair(aFundRaisingName, aBilletNo));
}

void TWaitingSales::SetWaiting(const QString &aFundRaisingName, int aBilletNo)
{
    // Each sale is listed once, however many tries it has. AppendTo adds one ticket per entry, so
    // a duplicate here would put the same sale in the log twice.
    if (!Waits(aFundRaisingName, aBilletNo))
        FWaiting.append(qMakePair(aFundRaisingName, aBilletNo));
}

void TWaitingSales::SetMayBeStored(const QString &aFundRaisingName, int aBilletNo)
{
    if (!FTries->Active())
        return;
    // All tries recorded so far are marked, as the lost answer is known by sale and not by try.
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        if (!IsSale(*FTries, aFundRaisingName, aBilletNo))
            continue;
        FTries->Edit();
        FTries->FieldByName(AnswerLostField)->SetAsBoolean(true);
        FTries->Post();
    }
}

bool TWaitingSales::MayBeStored(const QString &aFundRaisingName, int aBilletNo) const
{
    if (!FTries->Active())
        return false;
    // One marked try is enough. A later try starts unmarked but does not cancel the doubt; it
    // lasts until Forget removes the tries.
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        if (IsSale(*FTries, aFundRaisingName, aBilletNo) && FTries->FieldByName(AnswerLostField)->AsBoolean())
            return true;
    }
    return false;
}

void TWaitingSales::Forget(const QString &aFundRaisingName, int aBilletNo)
{
    // Only memory changes here: the file still holds the sale until the next Save.
    FWaiting.removeAll(qMakePair(aFundRaisingName, aBilletNo));
    if (!FTries->Active())
        return;
    FTries->First();
    // Delete leaves the cursor on the following row, so Next is called only when the row is kept.
    // With two tries of ticket 12 in a row, advancing after the first deletion would skip the
    // second.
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
        // FOnDisk is true only for a file that Load accepted whole or Save wrote. A file left in
        // place because it could not be used is therefore not removed here.
        if (!FOnDisk)
            return;
        const QString path = TClubCacheFiles::Find(FileName);
        if (!path.isEmpty() && !QFile::remove(path))
            throw EInOutError(u"Impossible de supprimer le fichier %1"_s.arg(path));
        // Reached only when the file is gone, so a removal that failed is tried again by the next
        // Save.
        FOnDisk = false;
        return;
    }
    // A file that could not be used stands where this one would go.
    if (!FBlocked.isEmpty())
        throw EInOutError(FBlocked);
    // Only the tries of the sales that wait: a sale sent now and stored has none left.
    TMemTable kept;
    kept.SetCachedUpdates(false);
    // Same columns in the same order as FTries: the copy below goes by index and relies on it.
    for (const TField *field : FTries->Fields())
        kept.AddField(field->FieldName(), field->DataType(), field->Size());
    kept.SetTableName(TableName);
    kept.Open();
    for (FTries->First(); !FTries->Eof(); FTries->Next()) {
        // FTries may also hold tries of sales that do not wait, such as one whose send is under
        // way; they stay in memory only.
        if (!Waits(TextOf(*FTries, u"FundRaisingName"_s), FTries->FieldByName(u"BilletNo"_s)->AsInteger()))
            continue;
        kept.Append();
        for (int index = 0; index < FTries->FieldCount(); ++index)
            kept.Fields().at(index)->SetAsVariant(FTries->Fields().at(index)->AsVariant());
        kept.Post();
    }
    TClubCacheFiles::Save(kept, FileName);
    // Set after the write, so an exception leaves the flag describing the file as it was.
    FOnDisk = true;
}

QString TWaitingSales::NotWaitingSales(TMemTable &aRead)
{
    // Checks go from the table name to the columns to the rows, and the first fault found is
    // returned. The texts have no final period because Load puts them in parentheses.
    if (aRead.TableName() != TableName)
        return u"ce n'est pas une liste de ventes en attente"_s;
    enum class TKind
    {
        Text,
        Number,
        Moment,
        Flag
    };
    // A family of types is accepted rather than one, because AddTry copies the column types of
    // whatever ticket table it was given.
    const auto isKind = [](TFieldType aType, TKind aKind) {
        switch (aKind) {
        case TKind::Text:
            return aType == TFieldType::String || aType == TFieldType::AnsiString ||
                   aType == TFieldType::Memo || aType == TFieldType::WideMemo;
        case TKind::Number:
            return aType == TFieldType::Integer || aType == TFieldType::SmallInt ||
                   aType == TFieldType::LargeInt || aType == TFieldType::AutoInc ||
                   aType == TFieldType::LongWord;
        case TKind::Moment:
            return aType == TFieldType::DateTime;
        case TKind::Flag:
            return aType == TFieldType::Boolean;
        }
        return false;
    };
    // The columns the other methods cannot do without. The buyer's company, telephone and e-mail
    // are not required, as TextOf reads them as empty when absent.
    const QList<QPair<QString, TKind>> needed = {
        {u"FundRaisingName"_s, TKind::Text},    {u"BilletNo"_s, TKind::Number},
        {u"DoorID"_s, TKind::Number},           {u"TimeStamp"_s, TKind::Moment},
        {u"AcheteurNomComplet"_s, TKind::Text}, {u"Vendeur"_s, TKind::Text},
        {ClubServerField, TKind::Text},         {ClubBaseField, TKind::Text},
        {AnswerLostField, TKind::Flag}};
    for (const auto &[name, kind] : needed) {
        const TField *field = aRead.FindField(name);
        if (!field || field->Kind() != TFieldKind::Data)
            return u"la colonne « %1 » manque"_s.arg(name);
        if (!isKind(field->DataType(), kind))
            return u"la colonne « %1 » n'est pas du type attendu"_s.arg(name);
    }
    for (aRead.First(); !aRead.Eof(); aRead.Next()) {
        const TField *number = aRead.FieldByName(u"BilletNo"_s);
        // One bad row condemns the whole file, since a sale without a usable number could not be
        // looked up or forgotten.
        if (number->IsNull() || number->AsInteger() <= 0)
            return u"une vente n'a pas de numéro de billet"_s;
        if (TextOf(aRead, u"FundRaisingName"_s).isEmpty())
            return u"une vente n'a pas de levée de fonds"_s;
        if (TextOf(aRead, ClubBaseField).isEmpty())
            return u"une vente ne dit pas à quel club elle appartient"_s;
    }
    return QString();
}

QString TWaitingSales::SetAside(const QString &aPath, const QString &aWhat)
{
    const QString aside =
        TWholeFile::SetAside(aPath, aWhat + u"-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    // An empty name means the file is still in its place. From then on Save raises the text kept
    // in FBlocked instead of writing over it.
    if (aside.isEmpty()) {
        FBlocked = u"Le fichier %1, qui n'a pas pu être utilisé ni mis de côté, n'est pas remplacé"_s.arg(
            QFileInfo(aPath).fileName());
        return u"Il n'a pas pu être mis de côté : il reste « %1 », et aucune vente en attente ne pourra être "
               u"gardée sur le disque tant qu'il y est."_s.arg(QFileInfo(aPath).fileName());
    }
    return u"Le fichier est gardé à part sous le nom « %1 »."_s.arg(QFileInfo(aside).fileName());
}

TWaitingSales::TRestored TWaitingSales::Load()
{
    TRestored restored;
    const QString path = TClubCacheFiles::Find(FileName);
    if (path.isEmpty())
        return restored;
    // Read into a separate table, so that FTries and the waiting list stay untouched unless the
    // file is accepted.
    auto read = std::make_unique<TMemTable>();
    read->SetCachedUpdates(false);
    QString fault;
    try {
        read->LoadFromFile(path, TStorageFormat::Binary);
        fault = NotWaitingSales(*read);
    } catch (const Exception &error) {
        fault = error.Message();
    }
    // Never used in part: a sale read from it could be anything, and the next save would write
    // over what it holds.
    if (!fault.isEmpty()) {
        // The fault goes inside parentheses in the middle of a sentence: "Lecture impossible."
        // becomes "Lecture impossible".
        if (fault.endsWith(u'.'))
            fault.chop(1);
        restored.Told =
            u"Le fichier des ventes en attente n'a pas pu être lu (%1) : aucune de ses ventes n'est "
            u"envoyée. "_s.arg(fault) +
            SetAside(path, u"illisible"_s);
        return restored;
    }
    // Another club's sales (a data folder brought from another station) are never sent here.
    QStringList others;
    QString otherClub;
    read->First();
    while (!read->Eof()) {
        const QString server = TextOf(*read, ClubServerField);
        const QString base = TextOf(*read, ClubBaseField);
        // Both the server and the database must match, as one server can hold several clubs. The
        // cursor advances only past kept rows, for the same reason as in Forget.
        if (server.compare(CurrentServer(), Qt::CaseInsensitive) == 0 && base == CurrentBase()) {
            read->Next();
            continue;
        }
        const QString number = u"#"_s + QString::number(read->FieldByName(u"BilletNo"_s)->AsInteger());
        // Several tries of ticket 12 are told once, as #12, which also decides between the
        // singular and the plural message.
        if (!others.contains(number))
            others.append(number);
        otherClub = u"base « %1 » du serveur %2"_s.arg(base, server);
        read->Delete();
    }
    // In this case FOnDisk stays false: the file has been moved away or blocks its place, and this
    // club's own sales are back on disk only after a Save.
    if (!others.isEmpty()) {
        restored.Told =
            (others.size() == 1
                 ? u"La vente en attente du billet %1 est celle d'un autre club (%2) : elle n'est "
                   u"pas envoyée. "_s
                 : u"Les ventes en attente des billets %1 sont celles d'un autre club (%2) : elles "
                   u"ne sont pas envoyées. "_s)
                .arg(others.join(u", "_s), otherClub) +
            SetAside(path, u"autre-club"_s);
    } else {
        // Everything in the file belongs to this club, so a later Save may replace or remove it.
        FOnDisk = true;
    }
    FTries = std::move(read);
    FWaiting.clear();
    // The file has no separate waiting list: each sale with a try in it waits, and SetWaiting
    // reduces its tries to one entry.
    for (FTries->First(); !FTries->Eof(); FTries->Next())
        SetWaiting(TextOf(*FTries, u"FundRaisingName"_s), FTries->FieldByName(u"BilletNo"_s)->AsInteger());
    restored.Found = !FWaiting.isEmpty();
    return restored;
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
    // Only rows inserted in the log count as already present; a modified or deleted row does not
    // stand for a sale to be sent.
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
        // Tries are appended in the order they were made, so the highest matching row is the
        // latest. With ticket 12 in rows 1 and 3 and ticket 15 in row 2, ticket 12 gives 3.
        for (FTries->First(); !FTries->Eof(); FTries->Next()) {
            if (IsSale(*FTries, sale.first, sale.second))
                last = FTries->RecNo();
        }
        // Row numbers start at 1, so 0 means that the sale waits without any try, and there is
        // nothing to append.
        if (last == 0)
            continue;
        FTries->SetRecNo(last);
        aTickets.Append();
        for (const TField *field : FTries->Fields()) {
            // The appended row is a new one and does not take over the identifier of the row that
            // was sent.
            if (field->FieldName().compare(u"BilletID"_s, Qt::CaseInsensitive) == 0)
                continue;
            // Columns are matched by name, and those the tickets lack, such as the club and lost
            // answer marks, are left behind.
            if (TField *ticket = aTickets.FindField(field->FieldName());
                ticket && ticket->Kind() == TFieldKind::Data)
                ticket->SetAsVariant(field->AsVariant());
        }
        aTickets.Post();
        appended.append(sale.second);
    }
    return appended;
}
