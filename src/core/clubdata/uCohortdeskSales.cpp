// Sales at the door: a sale is sent as a new row of the tickets' log, and waits there, and in
// the data folder, when its send fails in a way that may heal. A sale the server refuses for
// good waits for nothing.
#include "core/clubdata/TClubClock.h"
#include "core/clubdata/TClubTables.h"
#include "core/clubdata/TWaitingSales.h"
#include "core/clubdata/uCohortdesk.h"
#include "core/clubserver/uZIDovaroClient.h"
#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"

#include <QScopeGuard>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString Number(int aNo)
{
    return u"#"_s + QString::number(aNo);
}

// Where the server's row says the ticket was sold: at a door, or elsewhere (by the club).
QString WhereSold(const TMemTable &aServerRow)
{
    const TField *door = aServerRow.FindField(u"DoorID"_s);
    if (door && !door->IsNull() && door->AsInteger() > 0)
        return u"à la porte #%1"_s.arg(door->AsInteger());
    return u"ailleurs"_s;
}

// The server refused the change set because a ticket of it is sold already.
bool TicketSold(const EServerError &aError)
{
    return aError.Status() == 409 && aError.Code() == u"TicketSold";
}

// A sentence from a clause.
QString Sentence(const QString &aClause)
{
    if (aClause.isEmpty())
        return aClause;
    return aClause.at(0).toUpper() + aClause.mid(1) + u"."_s;
}

// Every row of a table in view while it lives, so that a row a window's filter hides is found;
// the filter is set again after, as it was.
class TAllRows
{
public:
    explicit TAllRows(TMemTable &aTable)
        : FTable(aTable)
        , FFiltered(aTable.Active() && aTable.Filtered())
    {
        if (FFiltered)
            FTable.SetFiltered(false);
    }
    ~TAllRows()
    {
        if (FFiltered && FTable.Active() && FTable.State() == TDataSetState::Browse)
            FTable.SetFiltered(true);
    }
    TAllRows(const TAllRows &) = delete;
    TAllRows &operator=(const TAllRows &) = delete;

private:
    TMemTable &FTable;
    bool FFiltered;
};

// The tickets' row being edited or appended takes the server row's values, and is posted.
void TakeServerValues(TMemTable &aTickets, const TMemTable &aServerRow)
{
    try {
        for (const TField *served : aServerRow.Fields()) {
            TField *local = aTickets.FindField(served->FieldName());
            if (served->Kind() == TFieldKind::Data && local && local->Kind() == TFieldKind::Data)
                local->SetAsVariant(served->AsVariant());
        }
    } catch (...) {
        aTickets.Cancel();
        throw;
    }
    aTickets.Post();
}

const QString WaitingHere =
    u" Elle reste en attente dans cette station : refaites la vente du même billet pour "
    u"la terminer ; elle ne sera pas enregistrée deux fois."_s;

} // namespace

TCohortdesk::TSoldTicket TCohortdesk::SaleOf(const TMemTable &aRows)
{
    return TSoldTicket{aRows.FieldByName(u"FundRaisingName"_s)->AsString(),
                       aRows.FieldByName(u"BilletNo"_s)->AsInteger()};
}

void TCohortdesk::ApplyUpdateBillets()
{
    TMemTable &tickets = *FDMemTableBillets;
    FSaleOutcomes.clear();
    if (tickets.State() == TDataSetState::Edit || tickets.State() == TDataSetState::Insert)
        tickets.Post();
    const QString applyName = TClubTables::Def(TClubTable::Billets).ApplyName;
    // The server applies a change set whole or not at all. A send whose connection broke with
    // no answer goes once more for what the server does not hold; one refused because a ticket
    // of it is sold already goes again once each sale of it was looked up; one refused for good
    // is taken only for the changes it refuses.
    std::optional<EAnswerLost> broken;
    QList<TSoldTicket> sent;
    for (int attempt = 1;; ++attempt) {
        const qsizetype settledBefore = FSaleOutcomes.size();
        try {
            SettleWaitingSales(broken);
        } catch (...) {
            // Nothing was sent: every sale of the log waits, the one just made too, and is kept.
            KeepWaiting(PendingSaleList());
            throw;
        }
        const std::unique_ptr<TMemTable> changes = tickets.Delta();
        sent.clear();
        for (changes->First(); !changes->Eof(); changes->Next()) {
            if (changes->UpdateStatus() == TUpdateStatus::Inserted)
                sent.append(SaleOf(*changes));
        }
        // Every change was a sale the server holds already.
        if (changes->RecordCount() == 0 && FSaleOutcomes.size() > settledBefore)
            break;
        try {
            Client().ApplyFDMTDelta(applyName, tickets);
        } catch (const EAnswerLost &lost) {
            KeepWaiting(sent, /*bMayBeStored=*/true);
            if (!lost.MayStillLand() && attempt == 1) {
                broken = lost;
                continue;
            }
            // When the server holds every sale of the send as this station's, the send went
            // through. After a time-out it may still store them later: they wait, and the next
            // send looks for them first. The server may be hung: the volunteer, who has waited
            // a whole time-out already, does not wait a second one for the look-up.
            const TZIDovaro::TShortWait shortWait(Client());
            const bool looked = !sent.isEmpty() && SettleWaitingSales(std::nullopt, /*bQuiet=*/true);
            if (!looked || !std::all_of(sent.cbegin(), sent.cend(), [this](const TSoldTicket &aSale) {
                    return std::any_of(FSaleOutcomes.cbegin(), FSaleOutcomes.cend(),
                                       [&](const TSaleOutcome &aEnd) {
                                           return aEnd.Sale == aSale && aEnd.End == TSaleEnd::Stored;
                                       });
                }))
                throw;
            sent.clear();
        } catch (const EServerError &error) {
            if (TicketSold(error) && attempt < 3) {
                // Each sale of the send is looked up: this station's own earlier try stored late
                // counts as stored, another door's sale settles this one, and the rest goes again.
                KeepWaiting(sent);
                continue;
            }
            if (error.Final()) {
                SendTicketsAlone(applyName, error);
                return;
            }
            KeepWaiting(sent);
            throw;
        } catch (...) {
            KeepWaiting(sent);
            throw;
        }
        break;
    }
    tickets.CommitUpdates();
    for (const TSoldTicket &sale : std::as_const(sent)) {
        FWaitingSales->Forget(sale.FundRaisingName, sale.BilletNo);
        FSaleOutcomes.append({sale, TSaleEnd::Stored, QString()});
        ReadBackTicket(sale, nullptr);
    }
    SaveWaitingSales();
}

void TCohortdesk::SendTicketsAlone(const QString &aApplyName, const EServerError &aRefusal)
{
    TMemTable &tickets = *FDMemTableBillets;
    QList<TSoldTicket> stored;
    const auto readBack = [&] {
        for (const TSoldTicket &sale : std::as_const(stored))
            ReadBackTicket(sale, nullptr);
    };
    try {
        SendEachAlone(
            tickets, aApplyName, aRefusal, [&](TMemTable &aChange, const EServerError *aChangeRefusal) {
                const TSoldTicket ticket = SaleOf(aChange);
                if (aChange.UpdateStatus() != TUpdateStatus::Inserted) {
                    // A changed row of the door: an entry erased.
                    if (aChangeRefusal)
                        FSaleOutcomes.append({ticket, TSaleEnd::EraseRefused, aChangeRefusal->Reason(),
                                              aChangeRefusal->ByGateway()});
                    return false;
                }
                if (!aChangeRefusal) {
                    FWaitingSales->Forget(ticket.FundRaisingName, ticket.BilletNo);
                    FSaleOutcomes.append({ticket, TSaleEnd::Stored, QString()});
                    stored.append(ticket);
                    return false;
                }
                // Sold already: by another door, or by this station's own earlier try stored late.
                if (TicketSold(*aChangeRefusal)) {
                    if (const std::unique_ptr<TMemTable> row = SoldTicketOnServer(ticket)) {
                        const bool own = FWaitingSales->IsOwn(*row, uINIOperation::DoorID);
                        FWaitingSales->Forget(ticket.FundRaisingName, ticket.BilletNo);
                        PutServerRow(ticket, *row);
                        FSaleOutcomes.append(
                            own ? TSaleOutcome{ticket, TSaleEnd::Stored, QString()}
                                : TSaleOutcome{ticket, TSaleEnd::SoldElsewhere, WhereSold(*row)});
                        return true;
                    }
                }
                FWaitingSales->Forget(ticket.FundRaisingName, ticket.BilletNo);
                FSaleOutcomes.append(
                    {ticket, TSaleEnd::Refused, aChangeRefusal->Reason(), aChangeRefusal->ByGateway()});
                return false;
            });
    } catch (const Exception &error) {
        // The change in flight is the log's first: a sale whose answer was lost may be stored.
        // The others were never taken: they wait, as the sales of a failed send do.
        const QList<TSoldTicket> left = PendingSaleList();
        if (dynamic_cast<const EAnswerLost *>(&error) != nullptr && !left.isEmpty() &&
            tickets.DeltaOfChange(0)->ChangeLog().front().Status == TUpdateStatus::Inserted)
            KeepWaiting({left.first()}, /*bMayBeStored=*/true);
        KeepWaiting(left);
        readBack();
        throw;
    }
    readBack();
    SaveWaitingSales();
}

bool TCohortdesk::SettleWaitingSales(const std::optional<EAnswerLost> &aBroken, bool bQuiet)
{
    if (FWaitingSales->IsEmpty())
        return true;
    TMemTable &tickets = *FDMemTableBillets;
    const std::unique_ptr<TMemTable> changes = tickets.Delta();
    QList<TSoldTicket> waiting;
    for (changes->First(); !changes->Eof(); changes->Next()) {
        if (changes->UpdateStatus() != TUpdateStatus::Inserted)
            continue;
        const TSoldTicket sale = SaleOf(*changes);
        if (FWaitingSales->Waits(sale.FundRaisingName, sale.BilletNo))
            waiting.append(sale);
    }
    for (const TSoldTicket &sale : std::as_const(waiting)) {
        std::unique_ptr<TMemTable> row;
        try {
            row = SoldTicketOnServer(sale);
        } catch (const Exception &) {
            if (bQuiet)
                return false;
            // Not looked up, the sale stays unconfirmed: that is what is known.
            SaveWaitingSales();
            if (aBroken)
                throw *aBroken;
            throw;
        }
        if (!row)
            continue;
        const bool own = FWaitingSales->IsOwn(*row, uINIOperation::DoorID);
        FWaitingSales->Forget(sale.FundRaisingName, sale.BilletNo);
        PutServerRow(sale, *row);
        FSaleOutcomes.append(own ? TSaleOutcome{sale, TSaleEnd::Stored, QString()}
                                 : TSaleOutcome{sale, TSaleEnd::SoldElsewhere, WhereSold(*row)});
    }
    return true;
}

QList<TCohortdesk::TSoldTicket> TCohortdesk::SalesLeftIn(const QList<TSoldTicket> &aSales)
{
    QList<TSoldTicket> left;
    for (const TSoldTicket &sale : aSales) {
        if (FWaitingSales->Waits(sale.FundRaisingName, sale.BilletNo))
            left.append(sale);
    }
    return left;
}

void TCohortdesk::KeepWaiting(const QList<TSoldTicket> &aSales, bool bMayBeStored)
{
    for (const TSoldTicket &sale : aSales) {
        FWaitingSales->SetWaiting(sale.FundRaisingName, sale.BilletNo);
        if (bMayBeStored)
            FWaitingSales->SetMayBeStored(sale.FundRaisingName, sale.BilletNo);
    }
    SaveWaitingSales();
}

void TCohortdesk::SaveWaitingSales()
{
    try {
        FWaitingSales->Save();
        FWaitingSalesNotKept.clear();
    } catch (const Exception &error) {
        // The sales still wait in this station's memory; the volunteer is told that the
        // program's end would lose them.
        FWaitingSalesNotKept = error.Message();
    }
}

bool TCohortdesk::LocateSaleRow(const TSoldTicket &aSale)
{
    TMemTable &tickets = *FDMemTableBillets;
    const auto isTheSale = [&] {
        return tickets.UpdateStatus() == TUpdateStatus::Inserted && SaleOf(tickets) == aSale;
    };
    // By the ticket number's index; the rows are walked only when another row carries that
    // number too (the server's, or another fund raising's).
    if (!tickets.Locate(u"BilletNo"_s, aSale.BilletNo))
        return false;
    if (isTheSale())
        return true;
    for (tickets.First(); !tickets.Eof(); tickets.Next()) {
        if (isTheSale())
            return true;
    }
    return false;
}

void TCohortdesk::PutServerRow(const TSoldTicket &aSale, const TMemTable &aServerRow)
{
    TMemTable &tickets = *FDMemTableBillets;
    const TAllRows all(tickets);
    // The station's row of the sale leaves the log; the server's row takes its place as the
    // row the server holds, not as a change of this station.
    if (LocateSaleRow(aSale))
        tickets.Delete();
    if (tickets.Locate(u"BilletNo"_s, aSale.BilletNo) && SaleOf(tickets) == aSale &&
        !tickets.FieldByName(u"BilletID"_s)->IsNull())
        return;
    tickets.SetCachedUpdates(false);
    const auto logAgain = qScopeGuard([&] { tickets.SetCachedUpdates(true); });
    tickets.Append();
    TakeServerValues(tickets, aServerRow);
}

QString TCohortdesk::SalesNews(int aExceptBilletNo, bool bAlso) const
{
    const TSoldTicket except{uINIOperation::CurrentFundRaising, aExceptBilletNo};
    // Told by kind, each kind naming its tickets once: a start that sends fifty waiting sales
    // tells them in a line.
    struct TGroup
    {
        QString Why; // where it was sold, or the reason of a refusal
        bool ByGateway = false;
        QStringList Names;
    };
    QStringList stored;
    QList<TGroup> soldElsewhere;
    QList<TGroup> refused;
    QList<TGroup> erases;
    const auto add = [](QList<TGroup> &aGroups, const TSaleOutcome &aOutcome, const QString &aName) {
        for (TGroup &group : aGroups) {
            if (group.Why == aOutcome.Why && group.ByGateway == aOutcome.ByGateway) {
                group.Names.append(aName);
                return;
            }
        }
        aGroups.append({aOutcome.Why, aOutcome.ByGateway, {aName}});
    };
    for (const TSaleOutcome &outcome : FSaleOutcomes) {
        if (outcome.Sale == except)
            continue;
        const QString name = SaleName(outcome.Sale);
        switch (outcome.End) {
        case TSaleEnd::Stored:
            stored.append(name);
            break;
        case TSaleEnd::SoldElsewhere:
            add(soldElsewhere, outcome, name);
            break;
        case TSaleEnd::Refused:
            add(refused, outcome, name);
            break;
        case TSaleEnd::EraseRefused:
            add(erases, outcome, name);
            break;
        }
    }
    QStringList clauses;
    if (stored.size() == 1)
        clauses.append((bAlso ? u"la vente en attente du billet %1 est aussi enregistrée"_s
                              : u"la vente en attente du billet %1 est enregistrée"_s)
                           .arg(stored.first()));
    else if (stored.size() > 1)
        clauses.append((bAlso ? u"les %1 ventes en attente des billets %2 sont aussi enregistrées"_s
                              : u"les %1 ventes en attente des billets %2 sont enregistrées"_s)
                           .arg(stored.size())
                           .arg(Names(stored)));
    for (const TGroup &group : std::as_const(soldElsewhere))
        clauses.append(
            group.Names.size() == 1
                ? u"le billet %1 a déjà été vendu %2 : sa vente en attente dans cette station n'est "
                  u"pas faite"_s.arg(group.Names.first(), group.Why)
                : u"les billets %1 ont déjà été vendus %2 : leurs ventes en attente dans cette "
                  u"station ne sont pas faites"_s.arg(Names(group.Names), group.Why));
    for (const TGroup &group : std::as_const(refused)) {
        const bool one = group.Names.size() == 1;
        const QString by = RefusedBy(group.ByGateway, group.Why, true, !one);
        clauses.append(
            one ? u"la vente en attente du billet %1 n'est pas faite, %2"_s.arg(group.Names.first(), by)
                : u"les ventes en attente des billets %1 ne sont pas faites, %2"_s.arg(Names(group.Names),
                                                                                       by));
    }
    for (const TGroup &group : std::as_const(erases)) {
        const bool one = group.Names.size() == 1;
        const QString by = RefusedBy(group.ByGateway, group.Why, false, !one);
        clauses.append(
            one ? u"l'effacement de l'entrée du billet %1 n'est pas fait, %2"_s.arg(group.Names.first(), by)
                : u"les effacements des entrées des billets %1 ne sont pas faits, %2"_s.arg(
                      Names(group.Names), by));
    }
    return clauses.join(u" ; "_s);
}

QString TCohortdesk::Names(const QStringList &aNames)
{
    // The first three, then how many more.
    constexpr qsizetype Shown = 3;
    if (aNames.size() == 1)
        return aNames.first();
    if (aNames.size() <= Shown)
        return aNames.mid(0, aNames.size() - 1).join(u", "_s) + u" et "_s + aNames.last();
    return aNames.mid(0, Shown).join(u", "_s) + u" et %1 autres"_s.arg(aNames.size() - Shown);
}

QString TCohortdesk::SalesNewsTold() const
{
    return Sentence(SalesNews());
}

bool TCohortdesk::SalesNewsAreGood() const
{
    return std::all_of(FSaleOutcomes.cbegin(), FSaleOutcomes.cend(),
                       [](const TSaleOutcome &aOutcome) { return aOutcome.End == TSaleEnd::Stored; });
}

TCohortdesk::TRestoredSales TCohortdesk::RestoreWaitingSales()
{
    const TWaitingSales::TRestored read = FWaitingSales->Load();
    TRestoredSales restored{{}, read.Told};
    if (!read.Found)
        return restored;
    restored.Restored = FWaitingSales->AppendTo(*FDMemTableBillets);
    // This club's sales of a file set aside are kept on disk again, in a file of their own.
    if (!read.Told.isEmpty())
        SaveWaitingSales();
    return restored;
}

QString TCohortdesk::LetPendingSalesGo()
{
    TMemTable &tickets = *FDMemTableBillets;
    // Told as what is known: a sale none of whose sends can have reached the server is not
    // stored; one whose answer was lost may be, and a reload will show it.
    QStringList notStored;
    QStringList mayBeStored;
    if (tickets.Active()) {
        const QList<TSoldTicket> sales = PendingSaleList();
        const TAllRows all(tickets);
        for (const TSoldTicket &sale : sales) {
            (FWaitingSales->MayBeStored(sale.FundRaisingName, sale.BilletNo) ? mayBeStored : notStored)
                .append(SaleName(sale));
            FWaitingSales->Forget(sale.FundRaisingName, sale.BilletNo);
            if (LocateSaleRow(sale))
                tickets.Delete();
        }
    }
    SaveWaitingSales();
    QStringList told;
    if (notStored.size() == 1)
        told.append(u"La vente en attente du billet %1 est abandonnée : elle n'est pas enregistrée."_s.arg(
            notStored.first()));
    else if (notStored.size() > 1)
        told.append(
            u"Les ventes en attente des billets %1 sont abandonnées : elles ne sont pas enregistrées."_s.arg(
                Names(notStored)));
    if (mayBeStored.size() == 1)
        told.append(u"La vente en attente du billet %1 est abandonnée par cette station, mais le serveur l'a "
                    u"peut-être reçue : un rechargement la montrera s'il l'a enregistrée."_s.arg(
                        mayBeStored.first()));
    else if (mayBeStored.size() > 1)
        told.append(
            u"Les ventes en attente des billets %1 sont abandonnées par cette station, mais le serveur les "
            u"a peut-être reçues : un rechargement montrera celles qu'il a enregistrées."_s.arg(
                Names(mayBeStored)));
    return told.join(u" "_s);
}

std::unique_ptr<TMemTable> TCohortdesk::SoldTicketOnServer(const TSoldTicket &aTicket)
{
    auto answer = std::make_unique<TMemTable>();
    TempMemTable(u"GetSoldTicket"_s, {aTicket.FundRaisingName, aTicket.BilletNo}, *answer);
    answer->First();
    if (answer->Eof())
        return nullptr;
    return answer;
}

// Right after a send: the server's values are written as the row's stored values, not as
// changes of this station.
void TCohortdesk::KeepServerRow(const TSoldTicket &aTicket, const TMemTable &aServerRow)
{
    TMemTable &tickets = *FDMemTableBillets;
    const auto isTheSale = [&] {
        return tickets.Locate(u"BilletNo"_s, aTicket.BilletNo) &&
               tickets.FieldByName(u"FundRaisingName"_s)->AsString() == aTicket.FundRaisingName &&
               tickets.FieldByName(u"BilletID"_s)->IsNull();
    };
    bool found = isTheSale();
    // A window's filter may hide the row just sold; it is set again as it was.
    const bool hidden = !found && tickets.Filtered();
    if (hidden) {
        tickets.SetFiltered(false);
        found = isTheSale();
    }
    const auto refilter = qScopeGuard([&] {
        if (hidden)
            tickets.SetFiltered(true);
    });
    if (!found)
        return;
    // The row is the server's already: its values are written as stored, whatever else waits
    // in the log.
    tickets.SetCachedUpdates(false);
    const auto logAgain = qScopeGuard([&] { tickets.SetCachedUpdates(true); });
    tickets.Edit();
    TakeServerValues(tickets, aServerRow);
}

void TCohortdesk::ReadBackTicket(const TSoldTicket &aTicket, const TMemTable *aServerRow)
{
    try {
        std::unique_ptr<TMemTable> read;
        if (!aServerRow) {
            read = SoldTicketOnServer(aTicket);
            aServerRow = read.get();
        }
        if (aServerRow)
            KeepServerRow(aTicket, *aServerRow);
    } catch (const Exception &) {
        // The sale is stored: a failed read leaves its key unknown, and the erase of that
        // ticket's entry reads it again before it changes anything.
    }
}

int TCohortdesk::EraseEntry(int aBilletNo, bool aEconoBandwidth)
{
    TMemTable &tickets = *FDMemTableBillets;
    FSaleOutcomes.clear();
    if (tickets.Locate(u"BilletNo"_s, aBilletNo) && tickets.FieldByName(u"BilletID"_s)->IsNull() &&
        tickets.ChangeCount() == 0) {
        const TSoldTicket sale{tickets.FieldByName(u"FundRaisingName"_s)->AsString(), aBilletNo};
        if (const std::unique_ptr<TMemTable> row = SoldTicketOnServer(sale))
            KeepServerRow(sale, *row);
    }
    if (FDMemTableBillets->Locate(u"BilletNo"_s, aBilletNo)) {
        const TSoldTicket erased = SaleOf(*FDMemTableBillets);
        FDMemTableBillets->Edit();
        FDMemTableBillets->FieldByName(u"DoorId"_s)->Clear();
        FDMemTableBillets->FieldByName(u"DoorTime"_s)->Clear();
        try {
            ApplyUpdateBillets();
        } catch (const Exception &error) {
            // What the send settled before it failed (sales stored, changes refused) is told too.
            const QString news = SalesNews();
            if (news.isEmpty())
                throw;
            throw Exception(error.Sentence() + u" "_s + Sentence(news));
        }
        // Refused for good, the erase is undone: the ticket shows its entry again.
        for (const TSaleOutcome &outcome : std::as_const(FSaleOutcomes)) {
            if (outcome.Sale != erased || outcome.End != TSaleEnd::EraseRefused)
                continue;
            const QString news = SalesNews(aBilletNo);
            throw Exception(u"Effacement de l'entrée du billet %1 non fait, "_s.arg(Number(aBilletNo)) +
                            RefusedBy(outcome.ByGateway, outcome.Why, false) + u"."_s +
                            (news.isEmpty() ? QString() : u" "_s + Sentence(news)));
        }
    }
    return aEconoBandwidth ? 0 : CountEnteredTickets();
}

int TCohortdesk::AddTicketEntry(int aNo, const QString &aNom, const QString &aCompagnie,
                                const QString &aTelephone, const QString &aEmail, const QString &aVendeur)
{
    const QString fundRaising = uINIOperation::CurrentFundRaising;
    // The door program loads no fund raising otherwise; the sale needs its prices, but
    // goes through without them, as for a fund raising that is not found.
    if (!FDMemTableFundRaising->Active()) {
        try {
            // A short wait: a server that does not answer must not hold the volunteer a whole
            // time-out before the sale's own.
            const TZIDovaro::TShortWait shortWait(Client());
            GetFundRaising(false);
        } catch (const Exception &) {
            // Left closed: the prices stay 0, and the next sale tries the load again.
        }
    }
    const TTicketPrices prices = TicketPrices(fundRaising);

    TMemTable &tickets = *FDMemTableBillets;
    // The same sale made again after its send failed finishes that sale: its row, still
    // waiting in the log, takes what was typed now, and the send looks for it on the server
    // first, so that it is never stored twice.
    // The waiting row may be one that a window's filter hides: the filter is off while the
    // sale is made again, and set again after.
    const bool pending = IsPendingSale(aNo);
    std::optional<TAllRows> all;
    if (pending)
        all.emplace(tickets);
    if (!tickets.Active())
        tickets.Open();
    if (pending && LocatePendingSale(aNo))
        tickets.Edit();
    else
        tickets.Append();
    tickets.FieldByName(u"TimeStamp"_s)->SetAsDateTime(TClubClock::NowToTheSecond());
    tickets.FieldByName(u"BilletNo"_s)->SetAsInteger(aNo);
    tickets.FieldByName(u"FundRaisingName"_s)->SetAsString(fundRaising);
    tickets.FieldByName(u"Vendu"_s)->SetAsInteger(1);
    tickets.FieldByName(u"Vendeur"_s)->SetAsString(aVendeur);
    tickets.FieldByName(u"AcheteurNomComplet"_s)->SetAsString(aNom);
    tickets.FieldByName(u"AcheteurCompagnie"_s)->SetAsString(aCompagnie);
    tickets.FieldByName(u"AcheteurTel"_s)->SetAsString(aTelephone);
    tickets.FieldByName(u"AcheteurCouriel"_s)->SetAsString(aEmail);
    tickets.FieldByName(u"TalonRemis"_s)->SetAsBoolean(true);
    tickets.FieldByName(u"TalonRemisDate"_s)->SetAsDateTime(TClubClock::NowToTheSecond());
    tickets.FieldByName(u"PaiementRecuNote"_s)->SetAsString(u"Vente à la porte"_s);
    tickets.FieldByName(u"PrixAvecTx"_s)->SetAsInteger(int(prices.WithTaxes));
    tickets.FieldByName(u"PrixSansTx"_s)->SetAsFloat(prices.WithoutTaxes);
    tickets.FieldByName(u"DoorId"_s)->SetAsInteger(uINIOperation::DoorID);
    // The time of day alone, as the door has always recorded a sale's entry.
    tickets.FieldByName(u"DoorTime"_s)->SetAsVariant(TClubClock::TimeOfDayToTheSecond());
    // What this try sends: a row found on the server later is this station's only when it
    // carries what one of its tries sent.
    FWaitingSales->AddTry(tickets);
    const TSoldTicket sale{fundRaising, aNo};
    const QString number = Number(aNo);
    // What became of the other sales of the send, and whether the waiting ones are kept.
    const auto others = [&] {
        QString told;
        if (const QString news = SalesNews(aNo, false); !news.isEmpty())
            told += u" "_s + Sentence(news);
        if (!FWaitingSalesNotKept.isEmpty() && !SalesLeftIn({sale}).isEmpty())
            told += u" Elle n'a pas pu être gardée sur le disque : "_s + FWaitingSalesNotKept;
        return told;
    };
    const auto outcome = [&]() -> const TSaleOutcome * {
        for (const TSaleOutcome &each : std::as_const(FSaleOutcomes)) {
            if (each.Sale == sale)
                return &each;
        }
        return nullptr;
    };
    try {
        ApplyUpdateBillets();
    } catch (const EAnswerLost &lost) {
        if (outcome() == nullptr)
            throw EAnswerLost(u"Vente du billet %1 : %2, "_s.arg(number, lost.How()) +
                                  (lost.MayStillLand() ? u"on ne sait pas encore si elle est enregistrée."_s
                                                       : u"et la vente n'a pas pu être confirmée."_s) +
                                  WaitingHere + others(),
                              lost);
    } catch (const Exception &error) {
        if (outcome() == nullptr)
            throw Exception(u"Vente du billet %1 non enregistrée : "_s.arg(number) + error.Sentence() +
                            WaitingHere + others());
    }
    if (const TSaleOutcome *made = outcome(); made != nullptr && made->End == TSaleEnd::SoldElsewhere)
        throw Exception(u"Vente du billet %1 non faite : le billet a déjà été vendu %2. Cette station "
                        u"montre la vente que le serveur a enregistrée."_s.arg(number, made->Why) +
                        others());
    else if (made != nullptr && made->End == TSaleEnd::Refused)
        throw Exception(u"Vente du billet %1 non faite, "_s.arg(number) +
                        RefusedBy(made->ByGateway, made->Why, true) + u"."_s + others());
    return CountEnteredTickets();
}

bool TCohortdesk::LocatePendingSale(int aNo)
{
    return LocateSaleRow({uINIOperation::CurrentFundRaising, aNo});
}

bool TCohortdesk::IsPendingSale(int aNo)
{
    return PendingSaleList().contains(TSoldTicket{uINIOperation::CurrentFundRaising, aNo});
}

QList<TCohortdesk::TSoldTicket> TCohortdesk::PendingSaleList() const
{
    QList<TSoldTicket> sales;
    TMemTable &tickets = *FDMemTableBillets;
    if (!tickets.Active() || tickets.ChangeCount() == 0)
        return sales;
    const std::unique_ptr<TMemTable> changes = tickets.Delta();
    for (changes->First(); !changes->Eof(); changes->Next()) {
        if (changes->UpdateStatus() == TUpdateStatus::Inserted)
            sales.append(SaleOf(*changes));
    }
    return sales;
}

QList<int> TCohortdesk::PendingSales()
{
    QList<int> numbers;
    for (const TSoldTicket &sale : PendingSaleList())
        numbers.append(sale.BilletNo);
    return numbers;
}

QStringList TCohortdesk::PendingSaleNames()
{
    QStringList names;
    for (const TSoldTicket &sale : PendingSaleList())
        names.append(SaleName(sale));
    return names;
}

QString TCohortdesk::SaleName(const TSoldTicket &aSale)
{
    const QString number = Number(aSale.BilletNo);
    if (aSale.FundRaisingName == uINIOperation::CurrentFundRaising)
        return number;
    return u"%1 de « %2 »"_s.arg(number, aSale.FundRaisingName);
}
