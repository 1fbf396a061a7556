#pragma once

#include "platform/memtable/TDatasetImage.h"
#include "testserver/TRequestLog.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

class TEntityClass;

// Applies a change set of a client to a club table: inserted rows are inserted, modified
// rows update the columns that changed, deleted rows are deleted, each found by the table's
// key in its original value; all in one transaction, so a change set that fails changes
// nothing. A modified or deleted row that no stored row matches fails the change set (409
// "RowNotFound"), as does an inserted ticket whose number is sold already for its fund
// raising (409 "TicketSold"); an inserted ticket whose number exists unsold becomes the sale
// of that row. Columns the table does not have (lookup or joined columns) are left out.
class TChangeSetApplier
{
public:
    // The Base64 text of a change set (CR LF line breaks allowed) to its dataset image.
    // Raises EServiceFault 400 "InvalidChangeSet" when it is not one.
    static TDatasetImage DecodeBase64(const QByteArray &aText);
    // A change set in the binary dataset format to its image (same errors).
    static TDatasetImage DecodeBinary(const QByteArray &aBytes);

    // The rows as the request log shows them.
    static QList<TLoggedChangeRow> LogRows(const TDatasetImage &aImage);

    // aApplyName is the table name in any letter case ("BILLETS"). Raises EServiceFault.
    static void Apply(QSqlDatabase &aDb, const QString &aApplyName, const TDatasetImage &aImage);

private:
    static void Insert(QSqlDatabase &aDb, const TEntityClass &aTable, const TDatasetImage &aImage,
                       const QList<int> &aColumns, const TStoredRow &aRow);
    static void Update(QSqlDatabase &aDb, const TEntityClass &aTable, const TDatasetImage &aImage,
                       const QList<int> &aColumns, int aKey, const TStoredRow &aRow);
    static void Delete(QSqlDatabase &aDb, const TEntityClass &aTable, int aKey, const TStoredRow &aRow);
    // An inserted ticket whose number its fund raising already has: the sale of that row when
    // it is unsold (true, the row updated), refused when it is sold; false when it is new.
    static bool SellExistingTicket(QSqlDatabase &aDb, const TEntityClass &aTable, const TDatasetImage &aImage,
                                   const QList<int> &aColumns, const QVariantList &aValues);
};
