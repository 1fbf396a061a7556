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
// written whole or not at all, so that the program's end, however it comes, loses none. Each
// try says which club it belongs to (the club server and the club's database) and which fund
// raising: a sale never reaches another club.
class TWaitingSales
{
public:
    // In the program's data folder.
    static const QString FileName;

    // What the start found in the data folder.
    struct TRestored
    {
        // Whether sales of this club were read back; they all wait.
        bool Found = false;
        // What the volunteer is told of a file that was not used, or only in part: unreadable,
        // not a list of waiting sales, or holding another club's sales; empty otherwise.
        QString Told;
    };

    TWaitingSales();
    ~TWaitingSales();
    TWaitingSales(const TWaitingSales &) = delete;
    TWaitingSales &operator=(const TWaitingSales &) = delete;

    // A try of a sale: the tickets' current row, as it is about to be sent, for the club the
    // station is bound to now.
    void AddTry(const TMemTable &aTickets);
    // Whether aServerRow's current row, a sold row the server holds, is one of this station's
    // tries of that sale, this station being door aDoorID.
    bool IsOwn(const TMemTable &aServerRow, int aDoorID) const;
    // Whether an earlier send of that sale failed: the server may hold it, and it is looked up
    // before it is sent again.
    bool Waits(const QString &aFundRaisingName, int aBilletNo) const;
    void SetWaiting(const QString &aFundRaisingName, int aBilletNo);
    // A send that carried the sale lost its answer: the server may have stored it, or may still.
    void SetMayBeStored(const QString &aFundRaisingName, int aBilletNo);
    // Whether one of the sale's sends may have reached the server (its answer was lost); false
    // when each of them is known to have changed nothing there.
    bool MayBeStored(const QString &aFundRaisingName, int aBilletNo) const;
    // The sale no longer waits (stored, sold elsewhere, refused, let go): its tries go.
    void Forget(const QString &aFundRaisingName, int aBilletNo);
    bool IsEmpty() const;

    // Writes the tries of the sales that wait, or removes the file when none waits. Nothing is
    // written while no sale waits and there is no file: a sale stored at once costs no write.
    // Raises EInOutError when the file cannot be written; the file on disk is then the one
    // written last, whole.
    void Save();
    // The tries an earlier run of this club left in the data folder, every sale of them
    // waiting. A file that cannot be read, or that is not a list of waiting sales, is not used
    // at all; one that holds another club's sales gives only this club's. Either is set aside
    // under a name that says so and the date, never written over, and told.
    TRestored Load();
    // Appends the last try of each waiting sale that aTickets' change log does not hold, as a
    // new row of the log; returns the ticket numbers appended.
    QList<int> AppendTo(TMemTable &aTickets) const;

private:
    // The row of aTable at aRecNo holds that sale.
    static bool IsSale(const TMemTable &aTable, const QString &aFundRaisingName, int aBilletNo);
    // Why aRead is not a list of waiting sales as this program writes it; empty when it is.
    static QString NotWaitingSales(TMemTable &aRead);
    // Sets the file at aPath aside as aWhat (a word for its name) and says where it went.
    QString SetAside(const QString &aPath, const QString &aWhat);

    std::unique_ptr<TMemTable> FTries;
    QList<QPair<QString, int>> FWaiting;
    bool FOnDisk = false;
    // Why no file may be written: a file that was not used could not be set aside, and stands
    // where the next one would go.
    QString FBlocked;
};
