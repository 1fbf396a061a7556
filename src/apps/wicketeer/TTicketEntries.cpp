/*
 * Records a ticket's door and entry time in the loaded ticket table without logging them as a
 * local change. WriteAdmission and CopyEntry both end in Write, the one place that edits the row.
 * OneTicketSql builds the query whose answer CopyEntry takes the entry from.
 */
#include "apps/wicketeer/TTicketEntries.h"

#include "core/clubdata/TClubClock.h"
#include "core/clubdata/TClubSql.h"
#include "platform/memtable/TMemTable.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

void TTicketEntries::Write(TMemTable &aBillets, int aBilletNo, const QVariant &aDoorID,
                           const QVariant &aDoorTime)
{
    // A table in the middle of another edit is left alone. Locate also puts the cursor on the row
    // that the edit below changes.
    if (!aBillets.Active() || aBillets.State() != TDataSetState::Browse ||
        !aBillets.Locate(u"BilletNo"_s, aBilletNo))
        return;
    const bool cached = aBillets.CachedUpdates();
    aBillets.SetCachedUpdates(false);
    // Set up before the edit, so the earlier setting comes back after a normal return and after a
    // throw.
    const auto restore = qScopeGuard([&aBillets, cached] { aBillets.SetCachedUpdates(cached); });
    aBillets.Edit();
    try {
        aBillets.FieldByName(u"DoorID"_s)->SetAsVariant(aDoorID);
        aBillets.FieldByName(u"DoorTime"_s)->SetAsVariant(aDoorTime);
        aBillets.Post();
    } catch (...) {
        // Ends the open edit, so a failure on the second field does not leave the row with a door
        // and no time.
        aBillets.Cancel();
        throw;
    }
}

void TTicketEntries::WriteAdmission(TMemTable &aBillets, int aBilletNo, int aDoorID,
                                    const QDateTime &aAnswered)
{
    // The club server keeps entry times in whole seconds.
    Write(aBillets, aBilletNo, aDoorID, TClubClock::ToTheSecond(aAnswered));
}

void TTicketEntries::CopyEntry(TMemTable &aFetched, TMemTable &aBillets, int aBilletNo)
{
    if (!aFetched.Active() || !aFetched.Locate(u"BilletNo"_s, aBilletNo))
        return;
    const TField *door = aFetched.FindField(u"DoorID"_s);
    const TField *time = aFetched.FindField(u"DoorTime"_s);
    // A column the answer lacks is written as an empty value over what the loaded row held.
    Write(aBillets, aBilletNo, door != nullptr ? door->AsVariant() : QVariant(),
          time != nullptr ? time->AsVariant() : QVariant());
}

QString TTicketEntries::OneTicketSql(const QString &aFundRaising, int aBilletNo)
{
    return TClubSql::Expand(u"SELECT * FROM Billets WHERE FundRaisingName = {q} AND BilletNo = {n}"_s,
                            {aFundRaising, aBilletNo});
}
