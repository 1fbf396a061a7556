/*
 * Admits tickets at the doors and counts those that have entered. A ticket counts as entered once
 * its DoorID is set, so SetEntry's check, its update and the totals from Count all rest on that
 * column.
 */
#include "testserver/TDoorEntries.h"

#include "testserver/TColumnValues.h"
#include "testserver/TSql.h"

int TDoorEntries::SetEntry(QSqlDatabase &aDb, const QString &aFundRaising, int aBilletNo, int aDoorID)
{
    // Ends up as a refusal code or, after an admission, as the number of tickets entered through
    // all doors, at least 1 because the new entry is included. With the demo club's 30 entries,
    // admitting ticket 41 returns 31.
    int status = 0;
    // One transaction holding the write lock: two stations scanning the same ticket at the
    // same moment get one admission and one "already entered".
    TSql::InTransaction(aDb, [&] {
        QSqlQuery q =
            TSql::Exec(aDb,
                       QStringLiteral("SELECT BilletID, Vendu, Annule, DoorID, DoorTime FROM Billets "
                                      "WHERE FundRaisingName = ? AND BilletNo = ? ORDER BY BilletID LIMIT 1"),
                       {aFundRaising, aBilletNo});
        if (!q.next()) {
            status = NotFound;
            return;
        }
        const qlonglong billetID = q.value(0).toLongLong();
        const bool sold = q.value(1).toInt() == 1;
        const bool cancelled = q.value(2).toInt() == 1;
        const QVariant previousDoor = q.value(3);
        const QVariant previousTime = q.value(4);
        // Ends the read before the same transaction writes to the table.
        q.finish();
        const QString now = TColumnValues::Now();
        // Tested before the sale, because a cancelled ticket can still be marked as sold.
        if (cancelled) {
            status = Cancelled;
        } else if (!sold) {
            status = NotSold;
        } else if (!previousDoor.isNull()) {
            status = AlreadyEntered;
            // Only the repeated attempt is logged; the ticket keeps its first door and time.
            TSql::Exec(
                aDb,
                QStringLiteral("INSERT INTO InvalidEntry (FundRaisingName, BilletNo, IECause, IECauseDesc, "
                               "SuccAttemptDoorID, SuccAttemptDoorTime, PreviousDoorID, PreviousDoorTime) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {aFundRaising, aBilletNo, int(AlreadyEntered), QStringLiteral("Billet déjà entré"), aDoorID,
                 now, previousDoor, previousTime});
        } else {
            TSql::Exec(aDb, QStringLiteral("UPDATE Billets SET DoorID = ?, DoorTime = ? WHERE BilletID = ?"),
                       {aDoorID, now, billetID});
            status = Count(aDb, aFundRaising, 0);
        }
    });
    return status;
}

int TDoorEntries::Count(const QSqlDatabase &aDb, const QString &aFundRaising, int aDoorID)
{
    // 0 stands for all doors, so it cannot be used as the number of a real one.
    if (aDoorID == 0)
        return TSql::Scalar(
                   aDb,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND DoorID IS NOT NULL"),
                   {aFundRaising})
            .toInt();
    return TSql::Scalar(
               aDb, QStringLiteral("SELECT COUNT(*) FROM Billets WHERE FundRaisingName = ? AND DoorID = ?"),
               {aFundRaising, aDoorID})
        .toInt();
}
