/*
 * Builds small language tables in memory and serializes them for the tests. Rows go into a memory
 * table, the table is committed, and its saved bytes are either written to a file or paired with a
 * language code. Both of those paths go through the same byte builder, so they share one table
 * layout.
 */
#include "TLanguageFixtures.h"

#include "platform/memtable/TMemTable.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace LanguageFixtures {

QByteArray TableBytes(const TRows &aRows, bool bWide)
{
    TMemTable table;
    TStoredLanguages::DefineLanguageTable(table);
    if (bWide) {
        // The columns are swapped before Open; both layouts use the same two names, so the loop
        // below fills either.
        table.ClearFields();
        table.AddField(u"Id"_s, TFieldType::String, TStoredLanguages::TextSize, true);
        table.AddField(u"DefsString"_s, TFieldType::String, TStoredLanguages::TextSize);
    }
    table.Open();
    for (const auto &[id, text] : aRows) {
        table.Append();
        table.FieldByName(u"Id"_s)->SetAsString(id);
        // An empty text stays NULL: the lookups read both alike.
        if (!text.isEmpty())
            table.FieldByName(u"DefsString"_s)->SetAsString(text);
        table.Post();
    }
    table.CommitUpdates();
    return table.SaveToBytes();
}

void WriteLanguageFile(const QString &aPath, const TRows &aRows, bool bWide)
{
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(TableBytes(aRows, bWide)) < 0)
        qFatal("cannot write %s", qPrintable(aPath));
}

TStoredLanguage Stored(const QString &aCode, const TRows &aRows, bool bWide)
{
    return {aCode, TableBytes(aRows, bWide)};
}

} // namespace LanguageFixtures
