#include "core/clubdata/uCohortdesk.h"

#include "core/clubdata/EChangesRefused.h"
#include "core/clubdata/TClubCacheFiles.h"
#include "core/clubdata/TClubClock.h"
#include "core/clubdata/TClubLoads.h"
#include "core/clubdata/TClubSql.h"
#include "core/clubdata/TClubStatements.h"
#include "core/clubdata/TClubTables.h"
#include "core/clubdata/TWaitingSales.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/BuildProfile.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/ui/Prompts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

TCohortdesk *Cohortdesk = nullptr;
QStringList ComitiesTypeList;

namespace {

// Every load of the module asks for the club server's JSON dataset stream.
const QString StreamFormat = u"FireDAC-JSON"_s;

// The named members, in the order of TClubTable.
TMemTable *TCohortdesk::*const NamedTables[ClubTableCount] = {
    &TCohortdesk::FDMemTableMembers,
    &TCohortdesk::FDMemTableCalendar,
    &TCohortdesk::FDMemTableClubInfos,
    &TCohortdesk::FDMemTableMesBillets,
    &TCohortdesk::FDMemTableRoles,
    &TCohortdesk::FDMemTableDrawLotsPrizes,
    &TCohortdesk::FDMemTableFundRaising,
    &TCohortdesk::FDMemTableDistributionList,
    &TCohortdesk::FDMemTableStubReception,
    &TCohortdesk::FDMemTablePaymentReception,
    &TCohortdesk::FDMemTableDeposit,
    &TCohortdesk::FDMemTableBillets,
    &TCohortdesk::FDMemTableClubList,
    &TCohortdesk::FDMemTableStatsBillets,
    &TCohortdesk::FDMemTableClubSeason,
    &TCohortdesk::FDMemTableAttendanceConfirmation,
    &TCohortdesk::FDMemTableComitiesMembers,
    &TCohortdesk::FDMemTableTurnvista,
    &TCohortdesk::FDMemTableComitiesCalendar,
    &TCohortdesk::FDMemTableMesBilletsTemp,
    &TCohortdesk::FDMemTableInvalidEntry,
    &TCohortdesk::FDMemTableAttendanceSheetList,
    &TCohortdesk::FDMemTableProspect,
    &TCohortdesk::FDMemTableProspectEvent,
    &TCohortdesk::FDMemTableSponsor,
    &TCohortdesk::FDMemTableVolunteers,
    &TCohortdesk::FDMemTableClubKind,
    &TCohortdesk::FDMemTableDonation,
    &TCohortdesk::FDMemTableFundRaising_clone,
    &TCohortdesk::FDMemTableMembersAll,
    &TCohortdesk::FDMemTableEventType,
    &TCohortdesk::FDMemTableCalEventType_noMoreUsed,
    &TCohortdesk::FDMemTableCalendarTemp,
};

QString SqlOf(const TClubLoadDef &aDef, const QVariantList &aArgs)
{
    const bool emptyFirst = !aArgs.isEmpty() && aArgs.first().toString().isEmpty();
    const QString &text = emptyFirst && !aDef.SqlWhenEmpty.isEmpty() ? aDef.SqlWhenEmpty : aDef.Sql;
    return TClubSql::Expand(text, aArgs);
}

} // namespace

TCohortdesk::TCohortdesk(QObject *AOwner)
    : QObject(AOwner)
    , FWaitingSales(std::make_unique<TWaitingSales>())
{
    setObjectName(u"Cohortdesk"_s);
    CreateTables();
    ComitiesTypeList.clear();
}

TCohortdesk::~TCohortdesk()
{
    ComitiesTypeList.clear();
}

void TCohortdesk::CreateTables()
{
    const bool full = IsFullBuild();
    for (const TClubTableDef &def : TClubTables::All()) {
        auto *table = new TMemTable(this);
        table->setObjectName(def.Name);
        for (const TClubFieldDecl &field : def.Fields) {
            if (full || !field.FullOnly)
                table->AddField(field.Name, field.Type, field.Size, field.Required);
        }
        for (const TClubFieldDecl &field : def.Calculated)
            table->AddCalculatedField(field.Name, field.Type, field.Size);
        table->SetCachedUpdates(def.CachedUpdates);
        table->SetEmptyStringAsNull(def.EmptyStringAsNull);
        table->SetFiltered(def.Filtered);
        FTables[int(def.Id)] = table;
        this->*NamedTables[int(def.Id)] = table;
    }
    // Lookups name other tables, so they come once every table exists.
    for (const TClubTableDef &def : TClubTables::All()) {
        for (const TClubLookupDecl &lookup : def.Lookups)
            FTables[int(def.Id)]->AddLookupField(lookup.Name, TFieldType::String, lookup.Size,
                                                 lookup.KeyField, FTables[int(lookup.LookupTable)],
                                                 lookup.LookupKey, lookup.ResultField);
    }
    FDMemTableDonation->SetOnCalcFields([this](TMemTable &aTable) { CalcDonationFields(aTable); });
    FDMemTableComitiesCalendar->SetAfterOpen(
        [this](TMemTable &aTable) { ComitiesCalendarAfterOpen(aTable); });
}

TMemTable &TCohortdesk::Table(TClubTable aTable) const
{
    return *FTables[int(aTable)];
}

// --- The five patterns ----------------------------------------------------------------

void TCohortdesk::Get(const QString &aOperation, const QVariantList &aArgs, bool bIfSaveMemTable)
{
    const TClubLoadDef &def = TClubLoads::Def(aOperation);
    TMemTable &table = Table(def.Table);
    // The load that shows what the server holds again after an answer lost (see ApplyUpdate).
    FLastLoads.insert(int(def.Table), TLoad{aOperation, aArgs, bIfSaveMemTable});
    FUnconfirmedTables.remove(int(def.Table));
    DropCheckFilter(table);
    table.Close();
    Client().GetFDDataset(table, TClubLoads::ServerTable(def), SqlOf(def, aArgs), StreamFormat);
    // A table that the client did not load keeps its earlier file.
    const QString cacheName = TClubLoads::CacheName(def);
    if (bIfSaveMemTable && !cacheName.isEmpty() && table.Active())
        TClubCacheFiles::Save(table, cacheName);
}

void TCohortdesk::TempMemTable(const QString &aOperation, const QVariantList &aArgs, TMemTable &aMemTable)
{
    const TClubLoadDef &def = TClubLoads::Def(aOperation);
    DropCheckFilter(aMemTable);
    aMemTable.Close();
    Client().GetFDDataset(aMemTable, TClubLoads::ServerTable(def), SqlOf(def, aArgs), StreamFormat);
}

void TCohortdesk::ApplyUpdate(TClubTable aTable, const TChangeName &aName)
{
    TMemTable &table = Table(aTable);
    if (table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
        table.Post();
    const QString serverTable = TClubTables::Def(aTable).ServerTable;
    if (FUnconfirmedTables.contains(int(aTable)))
        throw Exception(
            u"Les dernières modifications de la table %1 n'ont pas été confirmées par le serveur, "
            u"qui les a peut-être enregistrées : rechargez la table avant d'envoyer."_s.arg(serverTable));
    const QString applyName = TClubTables::Def(aTable).ApplyName;
    try {
        Client().ApplyFDMTDelta(applyName, table);
    } catch (const EAnswerLost &lost) {
        if (!OnlyModified(table)) {
            // New rows sent again would be stored twice, and rows deleted already would be
            // refused: what the server holds is read instead, or waited for.
            if (lost.MayStillLand())
                KeepUnconfirmed(aTable, lost);
            ReloadAfterLostAnswer(aTable);
        }
        // Changed values sent again by their keys change nothing more. After a broken
        // connection the server is done with the first send: they go once more at once.
        if (lost.MayStillLand())
            throw ModifiedRowsLost(serverTable, lost);
        try {
            Client().ApplyFDMTDelta(applyName, table);
        } catch (const EAnswerLost &again) {
            throw ModifiedRowsLost(serverTable, again);
        }
    } catch (const EServerError &error) {
        if (!aName || !error.Final())
            throw;
        // The server takes a change set whole or not at all: the changes it does not refuse
        // are found by sending each alone, and stored; the refused ones leave the log.
        SendAloneTellingRefusals(table, applyName, error, aName, {}, [&](const EAnswerLost &aLost) {
            return ModifiedRowsLost(serverTable, aLost);
        });
        return;
    }
    // The server holds these changes now: a later apply sends only what changes next.
    // When the send fails the log stays for the next try.
    table.CommitUpdates();
}

void TCohortdesk::SendEachAlone(TMemTable &aTable, const QString &aApplyName,
                                const EServerError &aWholeRefusal,
                                const std::function<bool(TMemTable &, const EServerError *)> &aEnd)
{
    // Each change sent leaves the log, stored or refused: the next one is always the first.
    const bool alone = aTable.ChangeCount() == 1;
    while (aTable.ChangeCount() > 0) {
        const std::unique_ptr<TMemTable> change = aTable.DeltaOfChange(0);
        std::optional<EServerError> refusal;
        // A send of one change was refused for that change: it is not sent again.
        if (alone) {
            refusal = aWholeRefusal;
        } else {
            try {
                Client().ApplyFDMTDelta(aApplyName, *change);
            } catch (const EServerError &error) {
                if (!error.Final())
                    throw;
                refusal = error;
            }
        }
        change->First();
        const int before = aTable.ChangeCount();
        if (aEnd(*change, refusal ? &*refusal : nullptr) && aTable.ChangeCount() < before)
            continue;
        if (refusal)
            aTable.RevertChange(0);
        else
            aTable.CommitChange(0);
    }
}

void TCohortdesk::SendAloneTellingRefusals(TMemTable &aTable, const QString &aApplyName,
                                           const EServerError &aRefusal, const TChangeName &aName,
                                           const std::function<void()> &aOnFailure,
                                           const std::function<EAnswerLost(const EAnswerLost &)> &aLostTold)
{
    QStringList names;
    QStringList refused;
    try {
        SendEachAlone(aTable, aApplyName, aRefusal,
                      [&](TMemTable &aChange, const EServerError *aChangeRefusal) {
                          if (aChangeRefusal) {
                              names.append(aName(aChange));
                              refused.append(names.last() + u" n'est pas enregistré, "_s +
                                             RefusedBy(*aChangeRefusal, false));
                          }
                          return false;
                      });
    } catch (const Exception &error) {
        if (aOnFailure)
            aOnFailure();
        // A failure on the way is told after the refusals, keeping its kind: the changes not sent
        // yet wait, and are not told stored.
        const QString refusals = refused.isEmpty() ? QString() : RefusedChangesTold(refused) + u" "_s;
        if (const auto *lost = dynamic_cast<const EAnswerLost *>(&error)) {
            const EAnswerLost told = aLostTold ? aLostTold(*lost) : *lost;
            throw EAnswerLost(refusals + told.Message(), told);
        }
        if (refused.isEmpty())
            throw;
        throw Exception(refusals + error.Message());
    }
    if (!refused.isEmpty())
        throw EChangesRefused(RefusedChangesTold(refused), names);
}

QString TCohortdesk::RefusedChangesTold(const QStringList &aRefused)
{
    QString told = aRefused.join(u" ; "_s);
    if (!told.isEmpty())
        told[0] = told.at(0).toUpper();
    return told + u"."_s;
}

QString TCohortdesk::RefusedBy(const EServerError &aRefusal, bool bFeminine)
{
    return RefusedBy(aRefusal.ByGateway(), aRefusal.Reason(), bFeminine);
}

QString TCohortdesk::RefusedBy(bool bByGateway, const QString &aReason, bool bFeminine, bool bPlural)
{
    const QString verb = (bPlural ? u"les a refusé"_s : u"l'a refusé"_s) + (bFeminine ? u"e"_s : QString()) +
                         (bPlural ? u"s"_s : QString());
    if (bByGateway)
        return u"la passerelle devant le serveur %1 (%2)"_s.arg(verb, aReason);
    return u"le serveur %1 : %2"_s.arg(verb, aReason);
}

EAnswerLost TCohortdesk::ModifiedRowsLost(const QString &aServerTable, const EAnswerLost &aLost)
{
    return EAnswerLost(
        aLost.How(true) +
            u" : les modifications de la table %1 ont peut-être été enregistrées."_s.arg(aServerTable) +
            u" Elles restent à envoyer : les renvoyer ne les enregistre pas deux fois."_s,
        aLost);
}

bool TCohortdesk::OnlyModified(const TMemTable &aTable)
{
    const std::unique_ptr<TMemTable> changes = aTable.Delta();
    for (changes->First(); !changes->Eof(); changes->Next()) {
        if (changes->UpdateStatus() != TUpdateStatus::Modified)
            return false;
    }
    return true;
}

void TCohortdesk::KeepUnconfirmed(TClubTable aTable, const EAnswerLost &aLost)
{
    // The server may still be working on the send: a load now could show the table without
    // rows that it stores a moment later, and the user would type them again.
    FUnconfirmedTables.insert(int(aTable));
    throw EAnswerLost(
        aLost.How(true) +
            u" : on ne sait pas encore si les modifications de la table %1 "
            u"ont été enregistrées. Elles restent affichées mais ne seront pas envoyées de nouveau : "
            u"rechargez la table dans un moment pour voir ce que le serveur a reçu, puis refaites ce qui "
            u"manque."_s.arg(TClubTables::Def(aTable).ServerTable),
        aLost);
}

void TCohortdesk::ReloadAfterLostAnswer(TClubTable aTable)
{
    // The connection broke: the server is done with the send, and what it holds now is what
    // the send left. The table is read again, so that the user sees it and redoes only what
    // is missing.
    const QString lost =
        u"La réponse du serveur a été perdue : les modifications de la table %1 ont peut-être "
        u"été enregistrées."_s.arg(TClubTables::Def(aTable).ServerTable);
    const auto load = FLastLoads.constFind(int(aTable));
    if (load == FLastLoads.cend()) {
        FUnconfirmedTables.insert(int(aTable));
        throw EAnswerLost(lost +
                          u" Rechargez la table pour voir ce que le serveur a reçu avant de les refaire."_s);
    }
    const TLoad reload = *load;
    // A load closes the table first: when it fails, what the user typed comes back from this
    // copy, rows and change log, to be seen until a load shows the server's rows.
    TMemTable &table = Table(aTable);
    const QByteArray typed = table.Active() ? table.SaveToBytes(TStorageFormat::Binary) : QByteArray();
    const QString filter = table.Filter();
    const bool filtered = table.Filtered();
    try {
        Get(reload.Operation, reload.Args, reload.bSave);
    } catch (const Exception &error) {
        if (!typed.isEmpty()) {
            table.LoadFromBytes(typed, TStorageFormat::Binary);
            table.SetFilter(filter);
            table.SetFiltered(filtered);
        }
        FUnconfirmedTables.insert(int(aTable));
        throw EAnswerLost(lost + u" La table n'a pas pu être relue : "_s + error.Message() +
                          u" Vos modifications restent affichées mais ne seront pas envoyées : un "
                          u"rechargement de la table montrera les lignes du serveur, et ce qui y manque "
                          u"sera à refaire."_s);
    }
    throw EAnswerLost(lost + u" La table a été relue du serveur : vérifiez-la avant de les refaire."_s);
}

TCohortdesk::TInsertsSent TCohortdesk::SendCheckingInserts(TClubTable aTable, const QStringList &aKeyFields,
                                                           const QString &aLookup, const TChangeName &aName)
{
    TMemTable &table = Table(aTable);
    const auto keyOf = [&](const TMemTable &aRows) {
        QVariantList key;
        for (const QString &field : aKeyFields)
            key.append(aRows.FieldByName(field)->AsVariant());
        return key;
    };
    // A row being posted now was never sent, whatever an earlier row with its key became.
    std::optional<QVariantList> posting;
    if (table.State() == TDataSetState::Insert)
        posting = keyOf(table);
    if (table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
        table.Post();
    const QString applyName = TClubTables::Def(aTable).ApplyName;
    TInsertsSent result;
    // A send whose connection broke with no answer goes once more, for what the server does
    // not hold: the server is done with the first one.
    std::optional<EAnswerLost> broken;
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<TMemTable> changes = table.Delta();
        // Each key of a failed send stands for one row of the log: a new row with the same
        // values is still sent.
        QList<QVariantList> unconfirmed = FUnconfirmedInserts.value(int(aTable));
        // The inserted rows of the log, sent now or found stored: after a failed send, the
        // server may hold any of them.
        QList<QVariantList> inserted;
        result = TInsertsSent();
        // Backwards, so that dropping a row leaves the rows still to be seen where they are.
        for (int recNo = changes->RecordCount(); recNo >= 1; --recNo) {
            changes->SetRecNo(recNo);
            if (changes->UpdateStatus() != TUpdateStatus::Inserted)
                continue;
            const QVariantList key = keyOf(*changes);
            inserted.prepend(key);
            if (posting && key == *posting) {
                posting.reset();
            } else if (unconfirmed.removeOne(key)) {
                std::unique_ptr<TMemTable> stored;
                try {
                    stored = StoredRow(aLookup, key);
                } catch (const Exception &) {
                    // Not looked up, the send just lost stays unconfirmed: that is what is known.
                    if (broken)
                        throw *broken;
                    throw;
                }
                if (stored) {
                    result.Stored.emplace_back(key, std::move(stored));
                    changes->Delete();
                    continue;
                }
            }
            result.Sent.prepend(key);
        }
        try {
            if (result.Stored.empty())
                Client().ApplyFDMTDelta(applyName, table);
            else if (changes->RecordCount() > 0)
                Client().ApplyFDMTDelta(applyName, *changes);
        } catch (const EAnswerLost &lost) {
            FUnconfirmedInserts.insert(int(aTable), inserted);
            if (!lost.MayStillLand() && attempt == 1) {
                broken = lost;
                continue;
            }
            // The server applies a change set whole or not at all: when it holds every row
            // this send inserted, the send went through. After a time-out it may still store
            // them later: they stay to send, and the next send looks for them first.
            if (!FoundStored(aLookup, result))
                throw;
        } catch (const EServerError &error) {
            FUnconfirmedInserts.insert(int(aTable), inserted);
            if (!aName || !error.Final())
                throw;
            SendRefusedAlone(aTable, aName, keyOf, result, error);
            return result;
        } catch (...) {
            FUnconfirmedInserts.insert(int(aTable), inserted);
            throw;
        }
        break;
    }
    table.CommitUpdates();
    FUnconfirmedInserts.remove(int(aTable));
    return result;
}

void TCohortdesk::SendRefusedAlone(TClubTable aTable, const TChangeName &aName,
                                   const std::function<QVariantList(const TMemTable &)> &aKeyOf,
                                   const TInsertsSent &aResult, const EServerError &aRefusal)
{
    TMemTable &table = Table(aTable);
    // The rows found stored already are the server's: they leave the log, not sent again.
    for (int change = 0; change < table.ChangeCount();) {
        const std::unique_ptr<TMemTable> alone = table.DeltaOfChange(change);
        alone->First();
        const bool stored = alone->UpdateStatus() == TUpdateStatus::Inserted &&
                            std::any_of(aResult.Stored.cbegin(), aResult.Stored.cend(),
                                        [&](const auto &aStored) { return aStored.first == aKeyOf(*alone); });
        if (stored)
            table.CommitChange(change);
        else
            ++change;
    }
    // Nothing of the refused send was stored; what a failure on the way leaves is looked up first.
    FUnconfirmedInserts.remove(int(aTable));
    SendAloneTellingRefusals(table, TClubTables::Def(aTable).ApplyName, aRefusal, aName, [&] {
        // The new rows left in the log may have been stored by a send whose answer was lost:
        // the next send looks them up first.
        QList<QVariantList> left;
        const std::unique_ptr<TMemTable> changes = table.Delta();
        for (changes->First(); !changes->Eof(); changes->Next()) {
            if (changes->UpdateStatus() == TUpdateStatus::Inserted)
                left.append(aKeyOf(*changes));
        }
        FUnconfirmedInserts.insert(int(aTable), left);
    });
}

bool TCohortdesk::FoundStored(const QString &aLookup, TInsertsSent &aResult)
{
    if (aResult.Sent.isEmpty())
        return false;
    std::vector<std::pair<QVariantList, std::unique_ptr<TMemTable>>> found;
    try {
        for (const QVariantList &key : std::as_const(aResult.Sent)) {
            std::unique_ptr<TMemTable> stored = StoredRow(aLookup, key);
            if (!stored)
                return false;
            found.emplace_back(key, std::move(stored));
        }
    } catch (const Exception &) {
        return false;
    }
    for (auto &each : found)
        aResult.Stored.push_back(std::move(each));
    aResult.Sent.clear();
    return true;
}

std::unique_ptr<TMemTable> TCohortdesk::StoredRow(const QString &aLookup, const QVariantList &aKey)
{
    auto stored = std::make_unique<TMemTable>();
    TempMemTable(aLookup, aKey, *stored);
    stored->First();
    return stored->Eof() ? nullptr : std::move(stored);
}

void TCohortdesk::CancelUpdate(TClubTable aTable)
{
    TMemTable &table = Table(aTable);
    // A log whose send got no answer may be stored on the server: once the refusal to send it
    // is lifted, it must not be sent again, so it goes too, whatever the table's state.
    const bool unconfirmed = FUnconfirmedTables.remove(int(aTable));
    if (unconfirmed || table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
        table.CancelUpdates();
}

void TCohortdesk::InitMemTables(TClubTable aTable)
{
    TMemTable &table = Table(aTable);
    FUnconfirmedTables.remove(int(aTable));
    DropCheckFilter(table);
    table.Close();
    TClubCacheFiles::Load(table, TClubTables::Def(aTable).CacheName);
}

void TCohortdesk::DropCheckFilter(TMemTable &aTable)
{
    const auto left = FCheckFilters.constFind(&aTable);
    if (left == FCheckFilters.cend())
        return;
    // A filter the caller set since is the caller's: it stays, as every filter does.
    if (aTable.Filter() == *left) {
        aTable.SetFiltered(false);
        aTable.SetFilter(QString());
    }
    FCheckFilters.erase(left);
}

void TCohortdesk::RunStatements(const QString &aOperation, const QVariantList &aArgs)
{
    const QList<TClubStatementDef> statements = TClubStatements::Of(aOperation);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const TClubStatementDef &statement = statements.at(i);
        try {
            const QString sql = TClubSql::Expand(statement.Sql, aArgs);
            try {
                Client().ExecuteQry(statement.ServerTable, sql);
            } catch (const EAnswerLost &lost) {
                // Each statement changes rows by a condition: run again, it changes nothing
                // more. After a broken connection the server is done with the first run, which
                // cannot land after a later change; after a time-out it could.
                if (lost.MayStillLand())
                    throw;
                Client().ExecuteQry(statement.ServerTable, sql);
            }
        } catch (const Exception &error) {
            // The statements before it stay applied: say where it stopped, so that the
            // operator knows running it again is what completes it.
            throw Exception(u"%1 : l'instruction %2 sur %3 (%4) a échoué après %5 instruction(s) "
                            u"réussie(s). %6"_s.arg(aOperation)
                                .arg(i + 1)
                                .arg(statements.size())
                                .arg(statement.ServerTable)
                                .arg(i)
                                .arg(error.Message()));
        }
    }
}

void TCohortdesk::AppendAfterReload(TClubTable aTable, const std::function<void()> &aReload)
{
    aReload();
    TMemTable &table = Table(aTable);
    table.Last();
    table.Append();
}

QString TCohortdesk::DeleteAfterReload(TClubTable aTable, const std::function<void()> &aReload,
                                       const QString &aKeyField, const QVariant &aKey, const QString &aDone,
                                       const QString &aNotFound, const std::function<void()> &aBeforeDelete)
{
    aReload();
    TMemTable &table = Table(aTable);
    if (!table.Locate(aKeyField, aKey))
        return aNotFound;
    if (aBeforeDelete)
        aBeforeDelete();
    table.Edit();
    table.Delete();
    ApplyUpdate(aTable);
    aReload();
    return aDone;
}

void TCohortdesk::AddAfterReload(TClubTable aTable, const std::function<void()> &aReload,
                                 const std::function<void(TMemTable &)> &aFill)
{
    aReload();
    TMemTable &table = Table(aTable);
    table.Append();
    aFill(table);
    ApplyUpdate(aTable);
    aReload();
}

TZIDovaro &TCohortdesk::Client()
{
    if (!ZIDovaro)
        throw Exception(u"Le client du serveur du club n'est pas créé"_s);
    return *ZIDovaro;
}

// The statistics and draw programs carry a lighter module without the door build's extras.
void TCohortdesk::RequireFullBuild(const QString &aOperation)
{
    if (!IsFullBuild())
        throw Exception(u"L'opération "_s + aOperation + u" n'existe pas dans ce programme."_s);
}

// --- Handlers of the tables -------------------------------------------------------------

void TCohortdesk::CalcDonationFields(TMemTable &aTable)
{
    QString label = u"En traitement"_s;
    try {
        const QString status = aTable.FieldByName(u"DonationStatus"_s)->AsString().trimmed();
        bool ok = false;
        const int value = status.toInt(&ok);
        if (ok)
            label = value == 0   ? u"En traitement"_s
                    : value == 1 ? u"Accepté"_s
                    : value == 2 ? u"Refusé"_s
                                 : QString();
    } catch (const Exception &) {
        // A status that cannot be read shows as pending.
    }
    aTable.FieldByName(u"StatusLabel"_s)->SetAsString(label);
}

void TCohortdesk::ComitiesCalendarAfterOpen(TMemTable &aTable)
{
    ComitiesTypeList.clear();
    aTable.First();
    while (!aTable.Eof()) {
        ComitiesTypeList.append(aTable.FieldByName(u"ComitiesType"_s)->AsString());
        aTable.Next();
    }
    aTable.First();
}

// --- Core operations ----------------------------------------------------------------------

QString TCohortdesk::GetServerName()
{
    return Client().GetServerName();
}

QString TCohortdesk::GetCurrentClubSeason()
{
    return Client().GetCurrentClubSeason();
}

QString TCohortdesk::GetCurrentFundRaising()
{
    return Client().GetCurrentFundRaising();
}

void TCohortdesk::ChangeCurrentClubSeason(const QString &aName)
{
    Client().SetCurrentClubSeason(aName);
    uINIOperation::CurrentClubYear = aName;
    if (!IsFullBuild())
        Prompts().ShowMessage(u"Active Club Season modified to "_s + aName);
}

void TCohortdesk::ChangeCurrentFundRaising(const QString &aName)
{
    Client().SetCurrentFundRaising(aName);
    uINIOperation::CurrentFundRaising = aName;
    if (!IsFullBuild())
        Prompts().ShowMessage(u"Active Fund Raising modified to "_s + aName);
}

int TCohortdesk::CheckIfUpdate(int aCurrentMaj, int aCurrentMin, int aCurrentBuild)
{
    using namespace uINIOperation;
    const QString answer = Client().GetLastVersionReleased(OSTag);
    // "a.b.c_|_fff": three whole numbers, then three flag digits. Anything else is reported
    // rather than read as "up to date".
    const qsizetype separator = answer.indexOf(u"_|_"_s);
    const QStringList parts = separator < 0 ? QStringList() : answer.left(separator).split(u'.');
    const QString flags = separator < 0 ? QString() : answer.mid(separator + 3);
    static const QRegularExpression number(u"^[0-9]{1,9}$"_s);
    static const QRegularExpression flagDigits(u"^[0-9]{3}"_s);
    const bool wellFormed =
        parts.size() == 3 &&
        std::all_of(parts.cbegin(), parts.cend(),
                    [](const QString &aPart) { return number.match(aPart).hasMatch(); }) &&
        flagDigits.match(flags).hasMatch();
    if (!wellFormed) {
        Prompts().ShowMessage(u"Une erreur s'est produite, contactez votre administrateur, A-U : "_s +
                              AppName + u"_"_s + OSTag + u"_"_s + answer);
        return -1;
    }
    const int released[3] = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
    SrvVerMajor = released[0];
    SrvVerMinor = released[1];
    SrvVerBuild = released[2];
    UpdateFlag1 = flags.at(0) != u'0';
    UpdateFlag2 = flags.at(1) != u'0';
    UpdateFlag3 = flags.at(2) != u'0';
    SrvVersionText = u"%1.%2.%3"_s.arg(released[0]).arg(released[1]).arg(released[2]);
    // Whole numbers: a release build 131 is newer than a running build 120.
    const int current[3] = {aCurrentMaj, aCurrentMin, aCurrentBuild};
    return std::lexicographical_compare(std::begin(current), std::end(current), std::begin(released),
                                        std::end(released))
               ? 1
               : 0;
}

// --- Club information, members, fund raisings, prizes, tickets ----------------------------

void TCohortdesk::GetClubInfos(bool bIfSaveMemTable)
{
    Get(u"GetClubInfos"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateClubInfos()
{
    ApplyUpdate(TClubTable::ClubInfos);
}

void TCohortdesk::CancelUpdateClubInfos()
{
    CancelUpdate(TClubTable::ClubInfos);
}

void TCohortdesk::InitMemTablesClubInfos()
{
    InitMemTables(TClubTable::ClubInfos);
}

void TCohortdesk::GetMembers(bool bIfSaveMemTable)
{
    Get(u"GetMembers"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::GetMembersAll(bool bIfSaveMemTable)
{
    Get(u"GetMembersAll"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::GetMembersAllTempMemTable(TMemTable &aMemTable)
{
    TempMemTable(u"GetMembersAllTempMemTable"_s, {}, aMemTable);
}

void TCohortdesk::ApplyUpdateMembers()
{
    using namespace uINIOperation;
    if (MemberNameChanged && MemberOldName != MemberNewName) {
        RunStatements(u"ApplyUpdateMembers"_s, {MemberNewName, EditedMemberID});
        if (EditedMemberID == uID) {
            Username = MemberNewName;
            LastRefresh = TClubClock::NowToTheSecond();
            WriteIniFile(IniFilePath);
        }
    }
    ApplyUpdate(TClubTable::Members);
    // Cleared only once everything went through, so that a failed attempt is retried whole.
    MemberNameChanged = false;
}

void TCohortdesk::CancelUpdateMembers()
{
    CancelUpdate(TClubTable::Members);
}

void TCohortdesk::InitMemTablesMembers()
{
    InitMemTables(TClubTable::Members);
}

void TCohortdesk::InitMemTablesMembersAll()
{
    InitMemTables(TClubTable::MembersAll);
}

void TCohortdesk::GetFundRaising(bool bIfSaveMemTable)
{
    Get(u"GetFundRaising"_s, {}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateFundRaising()
{
    ApplyUpdate(TClubTable::FundRaising);
}

void TCohortdesk::CancelUpdateFundRaising()
{
    CancelUpdate(TClubTable::FundRaising);
}

void TCohortdesk::InitMemTablesFundRaising()
{
    InitMemTables(TClubTable::FundRaising);
}

void TCohortdesk::GetDrawLotsPrizes(const QString &aFundRaising, bool bIfSaveMemTable)
{
    Get(u"GetDrawLotsPrizes"_s, {aFundRaising}, bIfSaveMemTable);
}

void TCohortdesk::CancelUpdateDrawLotsPrizes()
{
    CancelUpdate(TClubTable::DrawLotsPrizes);
}

void TCohortdesk::InitMemTablesDrawLotsPrizes()
{
    InitMemTables(TClubTable::DrawLotsPrizes);
}

void TCohortdesk::GetBillets(const QString &aFundRaisingName, bool bIfSaveMemTable)
{
    Get(u"GetBillets"_s, {aFundRaisingName}, bIfSaveMemTable);
}

void TCohortdesk::GetBilletsSQLMemTable(const QString &aSQL, TMemTable &aMemTable)
{
    TempMemTable(u"GetBilletsSQLMemTable"_s, {aSQL}, aMemTable);
}

void TCohortdesk::InitMemTableBillets()
{
    InitMemTables(TClubTable::Billets);
}

void TCohortdesk::GetBilletsBySeason(const QDate &dtBeginDate, const QDate &dtEndDate, bool bIfSaveMemTable)
{
    RequireFullBuild(u"GetBilletsBySeason"_s);
    TClubClock::RequireValid(dtBeginDate, u"GetBilletsBySeason"_s);
    TClubClock::RequireValid(dtEndDate, u"GetBilletsBySeason"_s);
    // The dates are written with a fixed pattern, whatever the user's locale.
    Get(u"GetBilletsBySeason"_s, {dtBeginDate.toString(u"yyyy-MM-dd"_s), dtEndDate.toString(u"yyyy-MM-dd"_s)},
        bIfSaveMemTable);
}

void TCohortdesk::GetBilletsTempMemTable(const QString &aFundRaisingName, TMemTable &aMemTable)
{
    TempMemTable(u"GetBilletsTempMemTable"_s, {aFundRaisingName}, aMemTable);
}

// --- Ticket queries -------------------------------------------------------------------------

void TCohortdesk::GetMesBillets(const QString &aVendeur, const QString &aFundRaisingName,
                                bool bIfSaveMemTable)
{
    Get(u"GetMesBillets"_s, {aVendeur, aFundRaisingName}, bIfSaveMemTable);
}

void TCohortdesk::GetMesBilletsTempMemTable(const QString &aVendeur, const QString &aFundRaisingName,
                                            TMemTable &aMemTable)
{
    TempMemTable(u"GetMesBilletsTempMemTable"_s, {aVendeur, aFundRaisingName}, aMemTable);
}

void TCohortdesk::GetBilletsSQL(const QString &aSQL)
{
    Get(u"GetBilletsSQL"_s, {aSQL}, false);
}

void TCohortdesk::ApplyUpdateMesBillets()
{
    ApplyUpdate(TClubTable::MesBillets);
}

void TCohortdesk::CancelUpdateMesBillets()
{
    CancelUpdate(TClubTable::MesBillets);
}

void TCohortdesk::InitMemTablesMesBillets()
{
    InitMemTables(TClubTable::MesBillets);
}

void TCohortdesk::GetStatsBillet(const QString &aFundRaisingName, bool bIfSaveMemTable)
{
    Get(u"GetStatsBillet"_s, {aFundRaisingName}, bIfSaveMemTable);
}

void TCohortdesk::InitMemTableStatsBillets()
{
    InitMemTables(TClubTable::StatsBillets);
}

// --- Fund raisings, renames and prizes ------------------------------------------------------

int TCohortdesk::AddNewFundRaising(const QString & /*aFundRaisingName*/)
{
    // The caller names the new fund raising in the row itself.
    AppendAfterReload(TClubTable::FundRaising, [this] { GetFundRaising(true); });
    return 0;
}

QString TCohortdesk::DeleteFundRaising(const QString &aFundRaisingName)
{
    return DeleteAfterReload(
        TClubTable::FundRaising, [this] { GetFundRaising(true); }, u"FundRaisingName"_s, aFundRaisingName,
        aFundRaisingName, u"Activité non trouvée,"_s);
}

void TCohortdesk::GetDrawLotsPrizesTempMemTable(const QString &aFundRaising, TMemTable &aMemTable)
{
    TempMemTable(u"GetDrawLotsPrizesTempMemTable"_s, {aFundRaising}, aMemTable);
}

int TCohortdesk::AddNewDrawLotsPrizes(const QString &aFundRaisingName)
{
    AppendAfterReload(TClubTable::DrawLotsPrizes, [&] { GetDrawLotsPrizes(aFundRaisingName, true); });
    FDMemTableDrawLotsPrizes->FieldByName(u"FundRaisingName"_s)->SetAsString(aFundRaisingName);
    return 0;
}

QString TCohortdesk::DeleteDrawLotsPrizes(const QString &aFundRaisingName, int aDrawLotsPrizeID)
{
    return DeleteAfterReload(
        TClubTable::DrawLotsPrizes, [&] { GetDrawLotsPrizes(aFundRaisingName, true); }, u"PrizeID"_s,
        aDrawLotsPrizeID, u"Ok"_s, u"Prix non trouvée,"_s);
}

void TCohortdesk::FRNameChangeApplyToOtherTable(const QString &aPreviousName, const QString &aNewName)
{
    RunStatements(u"FRNameChangeApplyToOtherTable"_s, {aNewName, aPreviousName});
}

void TCohortdesk::CYNameChangeApplyToOtherTable(const QString &aPreviousName, const QString &aNewName)
{
    RunStatements(u"CYNameChangeApplyToOtherTable"_s, {aNewName, aPreviousName});
}

void TCohortdesk::FRPriceChangeApplyToOtherTable(const QString &aFRName, double aNewPrize,
                                                 double aNewPrizeWoTaxes)
{
    RunStatements(u"FRPriceChangeApplyToOtherTable"_s, {aNewPrize, aNewPrizeWoTaxes, aFRName});
}

// --- Door, draw and statistics ------------------------------------------------------------

int TCohortdesk::SetEntry(int aBilletNo, int aDoorID, bool aEconoBandwidth)
{
    return Client().SetEntry(uINIOperation::CurrentFundRaising, aBilletNo, aDoorID, aEconoBandwidth);
}

QDateTime TCohortdesk::ServerNow() const
{
    return Client().ServerNow();
}

int TCohortdesk::GetNbEntry(int aDoorID)
{
    return Client().GetNBEntry(uINIOperation::CurrentFundRaising, aDoorID);
}

int TCohortdesk::GetNbEntryByFRName(const QString &aFRName, int aDoorID)
{
    return Client().GetNBEntry(aFRName, aDoorID);
}

int TCohortdesk::CountEnteredTickets() const
{
    // Every loaded ticket counts, also those a window's filter hides.
    const TMemTable &tickets = *FDMemTableBillets;
    const TField *door = tickets.Active() ? tickets.FindField(u"DoorID"_s) : nullptr;
    if (!door)
        return 0;
    const QVariantList doors = tickets.ValuesOfAllRows(door->Index());
    // As "DoorID > 0": an empty door number is no entry.
    return int(std::count_if(doors.cbegin(), doors.cend(), [](const QVariant &aDoor) {
        return !aDoor.isNull() && aDoor.toLongLong() > 0;
    }));
}

TCohortdesk::TTicketPrices TCohortdesk::TicketPrices(const QString &aFundRaisingName) const
{
    TTicketPrices prices;
    TMemTable &fundRaisings = *FDMemTableFundRaising;
    if (fundRaisings.Active() && fundRaisings.Locate(u"FundRaisingName"_s, aFundRaisingName)) {
        prices.WithTaxes = fundRaisings.FieldByName(u"TicketPrize"_s)->AsInteger();
        prices.WithoutTaxes = fundRaisings.FieldByName(u"TicketPrizeWoTaxes"_s)->AsFloat();
    }
    return prices;
}

void TCohortdesk::ResetAllEntry()
{
    RunStatements(u"ResetAllEntry"_s, {uINIOperation::CurrentFundRaising});
}

void TCohortdesk::ResetTirage()
{
    RunStatements(u"ResetTirage"_s, {uINIOperation::CurrentFundRaising});
}

void TCohortdesk::ResetStatistique()
{
    RunStatements(u"ResetStatistique"_s, {uINIOperation::CurrentFundRaising});
}

void TCohortdesk::GetTurnvista(const QString &aFRName, bool bIfSaveMemTable)
{
    Get(u"GetTurnvista"_s, {aFRName}, bIfSaveMemTable);
}

void TCohortdesk::ApplyUpdateTurnvista()
{
    SendCheckingInserts(
        TClubTable::Turnvista, {u"FundRaisingName"_s, u"TimeFrame"_s, u"TotalAtTime"_s, u"IncrementAtTime"_s},
        u"GetTurnvistaSample"_s,
        [](TMemTable &aChange) { return SampleName(aChange.FieldByName(u"TimeFrame"_s)->AsString()); });
}

QString TCohortdesk::SampleName(const QString &aTimeFrame)
{
    return u"l'échantillon de %1"_s.arg(aTimeFrame);
}

void TCohortdesk::ApplyUpdateDrawLotsPrizes()
{
    ApplyUpdate(TClubTable::DrawLotsPrizes, [](TMemTable &aChange) {
        const int prize = aChange.FieldByName(u"PrizeNo"_s)->AsInteger();
        const TField *winner = aChange.FieldByName(u"WinnerBilletID"_s);
        if (winner->IsNull())
            return u"l'effacement du gagnant du prix n° %1"_s.arg(prize);
        return u"le gagnant du prix n° %1 (billet #%2)"_s.arg(prize).arg(winner->AsInteger());
    });
}

void TCohortdesk::GetInvalidEntry(const QString &aFRName, bool bIfSaveMemTable)
{
    Get(u"GetInvalidEntry"_s, {aFRName}, bIfSaveMemTable);
}
