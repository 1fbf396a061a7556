#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class TMemTable;

// The door's sales that this station sent, each try as it went: the volunteer may make a sale
// again after its send failed, with other values and at another second. A sold row found on
// the server is this station's own sale only when it carries this station's door number and
// what one of these tries sent (its time stamp, or its buyer and seller whole); otherwise the
// ticket was sold elsewhere. The tries of the sales that wait are kept in the data folder,
// written whole or not at all, so that the program's end, however it comes, loses none.
class TWaitingSales
{
public:
    // In the program's data folder.
    static const QString FileName;

    TWaitingSales();
    ~TWaitingSales();
    TWaitingSales(const TWaitingSales &) = delete;
    TWaitingSales &operator=(const TWaitingSales &) = delete;

    // A try of a sale: the tickets' current row, as it is about to be sent.
    void AddTry(const TMemTable &aTickets);
    // Whether aServerRow's current row, a sold row the server holds, is one of this station's
    // tries of that sale, this station being door aDoorID.
    bool IsOwn(const TMemTable &aServerRow, int aDoorID) const;
    // Whether an earlier send of that sale failed: the server may hold it, and it is looked up
    // before it is sent again.
    bool Waits(const QString &aFundRaisingName, int aBilletNo) const;
    void SetWaiting(const QString &aFundRaisingName, int aBilletNo);
    // The sale no longer waits (stored, sold elsewhere, refused, let go): its tries go.
    void Forget(const QString &aFundRaisingName, int aBilletNo);
    bool IsEmpty() const;

    // Writes the tries of the sales that wait, or removes the file when none waits. Nothing is
    // written while no sale waits and there is no file: a sale stored at once costs no write.
    // Raises EInOutError when the file cannot be written.
    void Save();
    // The tries of an earlier run, every sale of them waiting; false when there is no file.
    // Raises EDatasetStorage when it cannot be read.
    bool Load();
    // Appends the last try of each waiting sale that aTickets' change log does not hold, as a
    // new row of the log; returns the ticket numbers appended.
    QList<int> AppendTo(TMemTable &aTickets) const;

private:
    // The row of aTable at aRecNo holds that sale.
    static bool IsSale(const TMemTable &aTable, const QString &aFundRaisingName, int aBilletNo);

    std::unique_ptr<TMemTable> FTries;
    QList<QPair<QString, int>> FWaiting;
    bool FOnDisk = false;
};
