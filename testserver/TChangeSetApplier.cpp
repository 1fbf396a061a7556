/*
 * Turns a client's change set into rows of a database table. The text or bytes are decoded into a
 * dataset image, which can be listed by column name for a log or applied to a table. Applying
 * first matches the image's columns to the table's schema and finds the key, then runs through the
 * rows in order inside one transaction and inserts, updates or deletes by each row's status. An
 * inserted ticket may instead become an update of a ticket already stored. Refusals found here
 * leave as EServiceFault, with an HTTP status and a code for the client.
 */
#include "testserver/TChangeSetApplier.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "platform/crypto/TBase64.h"
#include "platform/memtable/EDatasetStorage.h"
#include "testserver/EServiceFault.h"
#include "testserver/TColumnValues.h"
#include "testserver/TDatasetCodec.h"
#include "testserver/TSql.h"

namespace {

// Returns the fault rather than throwing it, so the throw stays visible at the caller.
EServiceFault Invalid(const QString &aWhy)
{
    return EServiceFault(400, QStringLiteral("InvalidChangeSet"), aWhy);
}

QString StateName(TUpdateStatus aStatus)
{
    switch (aStatus) {
    case TUpdateStatus::Inserted:
        return QStringLiteral("Inserted");
    case TUpdateStatus::Modified:
        return QStringLiteral("Modified");
    case TUpdateStatus::Deleted:
        return QStringLiteral("Deleted");
    case TUpdateStatus::Unmodified:
        break;
    }
    return QStringLiteral("Unchanged");
}

// Nulls are left out, so a missing name means a null or absent value. The loop ends at the shorter
// list: columns A, B, C with values 1, null give only A = 1.
QVariantMap ByName(const TDatasetImage &aImage, const QVariantList &aValues)
{
    QVariantMap out;
    for (int i = 0; i < aValues.size() && i < aImage.Columns.size(); ++i)
        if (aValues[i].isValid() && !aValues[i].isNull())
            out.insert(aImage.Columns[i].Name, aValues[i]);
    return out;
}

// An index outside the list, including the -1 of a column not found, reads as an invalid value, so
// callers need no check of their own for short rows or missing columns.
QVariant At(const QVariantList &aValues, int aIndex)
{
    return aIndex >= 0 && aIndex < aValues.size() ? aValues[aIndex] : QVariant();
}

// Invalid and null count as the same, so null against invalid is no change, while null against 0
// is one.
bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

// The key's value as an integer, or nothing when the row carries no usable key.
std::optional<qlonglong> KeyValue(const QVariant &aValue)
{
    if (!aValue.isValid() || aValue.isNull())
        return std::nullopt;
    // Text that is a number passes, so "12" gives 12, while "abc" gives nothing rather than 0.
    bool ok = false;
    const qlonglong n = aValue.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

int ColumnIndex(const TDatasetImage &aImage, const QString &aName)
{
    for (int i = 0; i < aImage.Columns.size(); ++i)
        if (aImage.Columns[i].Name.compare(aName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A database refuses nothing when an update or a delete finds no row; the club server
// does, so that a client never believes a change it holds was stored.
EServiceFault RowNotFound(const TEntityClass &aTable, const QString &aChange, qlonglong aKey)
{
    return EServiceFault(409, QStringLiteral("RowNotFound"),
                         QStringLiteral("A %1 row of %2 was not found: no row has %3 = %4")
                             .arg(aChange, aTable.Table(), aTable.Key())
                             .arg(aKey));
}

} // namespace

TDatasetImage TChangeSetApplier::DecodeBase64(const QByteArray &aText)
{
    QByteArray bytes;
    try {
        bytes = TBase64::Decode(QString::fromLatin1(aText));
    } catch (const EConvertError &) {
        throw Invalid(QStringLiteral("The change set is not Base64 text"));
    }
    // Empty input, or text that decodes to no bytes, is refused here before the codec sees it.
    if (bytes.isEmpty())
        throw Invalid(QStringLiteral("The change set is empty"));
    return DecodeBinary(bytes);
}

TDatasetImage TChangeSetApplier::DecodeBinary(const QByteArray &aBytes)
{
    // Only the codec's storage error becomes a 400 that carries its message; other exceptions pass
    // through unchanged.
    try {
        return TDatasetCodec::ReadBinary(aBytes);
    } catch (const EDatasetStorage &e) {
        throw Invalid(QStringLiteral("The change set is not readable: %1").arg(e.Message()));
    }
}

// Keeps the order of the image and includes unmodified rows, so the list matches the change set
// row for row.
QList<TLoggedChangeRow> TChangeSetApplier::LogRows(const TDatasetImage &aImage)
{
    QList<TLoggedChangeRow> out;
    for (const TStoredRow &row : aImage.Rows) {
        TLoggedChangeRow r;
        r.RowState = StateName(row.Status);
        r.Original = ByName(aImage, row.Original);
        r.Current = ByName(aImage, row.Current);
        out.append(r);
    }
    return out;
}

void TChangeSetApplier::Apply(QSqlDatabase &aDb, const QString &aApplyName, const TDatasetImage &aImage)
{
    // The lookup names the Full profile itself, so it does not depend on the profile set for the
    // process.
    const TEntityClass *table = TEntitySchema::FindTable(aApplyName, TBuildProfile::Full);
    if (!table)
        throw EServiceFault(400, QStringLiteral("UnknownTable"),
                            QStringLiteral("Unknown table \"%1\"").arg(aApplyName));
    // Columns of the change set that the table has, and where the key is.
    QList<int> columns;
    // Stays -1 when the image has no key column, which is acceptable as long as no row is modified
    // or deleted.
    int key = -1;
    for (int i = 0; i < aImage.Columns.size(); ++i) {
        const TEntityColumn *c = table->Column(aImage.Columns[i].Name);
        // A column the table lacks is skipped without a fault. The lists hold positions in the
        // image, since row values are read by position.
        if (!c)
            continue;
        // The key is kept out of the list so that an update never sets it; an insert adds it back
        // when it may be stored.
        if (c->Name.compare(table->Key(), Qt::CaseInsensitive) == 0)
            key = i;
        else
            columns.append(i);
    }
    // Checked over all rows before the transaction begins, so a change set without the key column
    // is refused before any row is written.
    bool needsKey = false;
    for (const TStoredRow &row : aImage.Rows)
        needsKey = needsKey || row.Status == TUpdateStatus::Modified || row.Status == TUpdateStatus::Deleted;
    if (needsKey && key < 0)
        throw Invalid(QStringLiteral("The change set has no column \"%1\"").arg(table->Key()));

    // A fault from one row leaves the lambda at once, so the rows after it are not tried.
    TSql::InTransaction(aDb, [&] {
        for (const TStoredRow &row : aImage.Rows) {
            switch (row.Status) {
            case TUpdateStatus::Inserted: {
                // A copy for this row alone: the key may be put in front of it, and that must not
                // carry over to the next row.
                QList<int> insertColumns = columns;
                // With key 57 the column is inserted, unless the schema bars it. A key of -1 fails
                // the test for a positive value, and a null key counts as 0 and fails it too.
                const QVariant k = At(row.Current.isEmpty() ? row.Original : row.Current, key);
                const TEntityColumn *keyColumn = table->Column(table->Key());
                // A key the client made up (none, or a temporary negative one) is left to the
                // database, as is every key the database produces.
                if (key >= 0 && KeyValue(k).value_or(0) > 0 && keyColumn && !keyColumn->bNoInsert)
                    insertColumns.prepend(key);
                Insert(aDb, *table, aImage, insertColumns, row);
                break;
            }
            case TUpdateStatus::Modified:
                Update(aDb, *table, aImage, columns, key, row);
                break;
            case TUpdateStatus::Deleted:
                Delete(aDb, *table, key, row);
                break;
            case TUpdateStatus::Unmodified:
                break;
            }
        }
    });
}

void TChangeSetApplier::Insert(QSqlDatabase &aDb, const TEntityClass &aTable, const TDatasetImage &aImage,
                               const QList<int> &aColumns, const TStoredRow &aRow)
{
    // An inserted row may hold its values in either list; the original ones serve when there are
    // no current ones.
    const QVariantList &values = aRow.Current.isEmpty() ? aRow.Original : aRow.Current;
    // True means the row has already been stored as the sale of an existing ticket, so inserting
    // it too would duplicate the ticket.
    if (aTable.Table().compare(QStringLiteral("Billets"), Qt::CaseInsensitive) == 0 &&
        SellExistingTicket(aDb, aTable, aImage, aColumns, values))
        return;
    // The lists grow together so that each mark meets its own value: columns A and B give "(A, B)
    // VALUES (?, ?)", with the names quoted.
    QStringList names, marks;
    QVariantList binds;
    for (int i : aColumns) {
        const TEntityColumn *c = aTable.Column(aImage.Columns[i].Name);
        names.append(TSql::Quote(c->Name));
        marks.append(QStringLiteral("?"));
        binds.append(TColumnValues::ToStored(c->Type, At(values, i)));
    }
    // SQL has no valid form for an empty column list, so a row without usable columns is inserted
    // with the table's defaults.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(TSql::Quote(aTable.Table()))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(TSql::Quote(aTable.Table()), names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    // A failed insert reaches the client as a 409 with the message kept. The ticket sale above is
    // outside this try, so its TicketSold code is not replaced.
    try {
        TSql::Exec(aDb, sql, binds);
    } catch (const EServiceFault &e) {
        throw EServiceFault(409, QStringLiteral("InsertFailed"), e.Message());
    }
}

void TChangeSetApplier::Update(QSqlDatabase &aDb, const TEntityClass &aTable, const TDatasetImage &aImage,
                               const QList<int> &aColumns, int aKey, const TStoredRow &aRow)
{
    // The row is found by its original key; a different key among the current values is ignored.
    // The other original values are not compared with the database, so a change stored in between
    // does not stop the update.
    const auto key = KeyValue(At(aRow.Original, aKey));
    if (!key)
        throw Invalid(QStringLiteral("A modified row has no key"));
    QStringList sets;
    QVariantList binds;
    for (int i : aColumns) {
        // Only columns that differ are written: a row going from (A 1, B 2) to (A 1, B 3) sets B
        // alone and leaves A as the database has it.
        if (SameValue(At(aRow.Original, i), At(aRow.Current, i)))
            continue;
        const TEntityColumn *c = aTable.Column(aImage.Columns[i].Name);
        if (c->bNoUpdate)
            continue;
        sets.append(TSql::Quote(c->Name) + QStringLiteral(" = ?"));
        binds.append(TColumnValues::ToStored(c->Type, At(aRow.Current, i)));
    }
    // Happens when nothing differs or only columns barred from updates do. No statement is run, so
    // the row's existence is not checked either.
    if (sets.isEmpty())
        return;
    // Bound last because the mark of the WHERE clause follows those of the SET list.
    binds.append(*key);
    const QSqlQuery q = TSql::Exec(
        aDb,
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(TSql::Quote(aTable.Table()), sets.join(QStringLiteral(", ")), TSql::Quote(aTable.Key())),
        binds);
    if (q.numRowsAffected() == 0)
        throw RowNotFound(aTable, QStringLiteral("modified"), *key);
}

void TChangeSetApplier::Delete(QSqlDatabase &aDb, const TEntityClass &aTable, int aKey,
                               const TStoredRow &aRow)
{
    // The original key alone selects the row to delete; the remaining values play no part.
    const auto key = KeyValue(At(aRow.Original, aKey));
    if (!key)
        throw Invalid(QStringLiteral("A deleted row has no key"));
    const QSqlQuery q = TSql::Exec(aDb,
                                   QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                       .arg(TSql::Quote(aTable.Table()), TSql::Quote(aTable.Key())),
                                   {*key});
    if (q.numRowsAffected() == 0)
        throw RowNotFound(aTable, QStringLiteral("deleted"), *key);
}

// Returns false when the caller should insert as usual, true when a stored ticket took the values,
// and throws when that ticket is already sold.
bool TChangeSetApplier::SellExistingTicket(QSqlDatabase &aDb, const TEntityClass &aTable,
                                           const TDatasetImage &aImage, const QList<int> &aColumns,
                                           const QVariantList &aValues)
{
    // A column missing from the image gives index -1 and so a null value. Without both values no
    // ticket can be identified, and the row is inserted normally.
    const QVariant fundRaising = At(aValues, ColumnIndex(aImage, QStringLiteral("FundRaisingName")));
    const QVariant billetNo = At(aValues, ColumnIndex(aImage, QStringLiteral("BilletNo")));
    if (fundRaising.isNull() || billetNo.isNull())
        return false;
    // Should several rows share the fund raising and number, the one with the lowest BilletID is
    // taken.
    QSqlQuery existing =
        TSql::Exec(aDb,
                   QStringLiteral("SELECT BilletID, Vendu FROM Billets WHERE FundRaisingName = ? "
                                  "AND BilletNo = ? ORDER BY BilletID LIMIT 1"),
                   {fundRaising, billetNo});
    if (!existing.next())
        return false;
    const qlonglong billetID = existing.value(0).toLongLong();
    // Only the value 1 counts as sold; a null reads as 0, so the ticket can still be sold.
    const bool sold = existing.value(1).toInt() == 1;
    // Ends the select before the update of the same table; both values have been copied out by
    // then.
    existing.finish();
    if (sold)
        throw EServiceFault(409, QStringLiteral("TicketSold"),
                            QStringLiteral("Ticket %1 of \"%2\" is already sold")
                                .arg(billetNo.toString(), fundRaising.toString()));
    // The ticket was distributed and not sold yet: the inserted row is its sale, so it
    // takes the row's place with the values it carries and the ticket keeps its key.
    QStringList sets;
    QVariantList binds;
    // There is no earlier image of the stored ticket to compare with, so every listed column that
    // allows updates is written, nulls included.
    for (int i : aColumns) {
        const TEntityColumn *c = aTable.Column(aImage.Columns[i].Name);
        if (c->bNoUpdate)
            continue;
        sets.append(TSql::Quote(c->Name) + QStringLiteral(" = ?"));
        binds.append(TColumnValues::ToStored(c->Type, At(aValues, i)));
    }
    binds.append(billetID);
    TSql::Exec(aDb,
               QStringLiteral("UPDATE Billets SET %1 WHERE %2 = ?")
                   .arg(sets.join(QStringLiteral(", ")), TSql::Quote(aTable.Key())),
               binds);
    return true;
}
