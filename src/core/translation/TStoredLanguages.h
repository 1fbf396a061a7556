#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class TMemTable;

// One language table kept in the translation component's own data: its code ("EN") and
// the table in the binary dataset format.
struct TStoredLanguage
{
    QString Code;
    QByteArray Table;
};

// "ResourcesBin", the stored languages of the translation component, and the language
// table they hold. Little-endian: an Int32 count, then per language an Int32 code length in
// UTF-16 units, the code in UTF-16LE, an Int32 byte size and that many bytes of table.
class TStoredLanguages
{
public:
    // Raises EDatasetStorage when a count or a size does not fit the bytes that are left,
    // or bytes remain after the last language; nothing is allocated beyond the input.
    static QList<TStoredLanguage> Read(QByteArrayView aData);
    static QByteArray Write(const QList<TStoredLanguage> &aLanguages);

    // The language table "FDMemTable1", closed: single-byte texts "Id" (the key) and
    // "DefsString", 500 characters each.
    static void DefineLanguageTable(TMemTable &aTable);
    static constexpr int TextSize = 500;
};
