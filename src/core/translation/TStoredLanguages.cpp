/*
 * Converts the stored languages between a list in memory and one flat block of bytes, and defines
 * the columns of the table each language carries. Read walks the block once through TBlobReader,
 * which checks every length against the bytes left before moving on. Write emits the same fields
 * in the same order, so a change to one needs the matching change in the other.
 */
#include "core/translation/TStoredLanguages.h"

#include "platform/memtable/EDatasetStorage.h"
#include "platform/memtable/TMemTable.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// A forward-only cursor over bytes it does not own: the input must outlive the reader and the
// views it returns.
class TBlobReader
{
public:
    explicit TBlobReader(QByteArrayView aData)
        : FData(aData)
    {
    }

    qsizetype Left() const { return FData.size() - FPos; }

    qint32 ReadCount(const char *aWhat)
    {
        // An empty or cut-off input stops here, before the four bytes are touched.
        if (Left() < 4)
            Fail(aWhat);
        const qint32 value = qFromLittleEndian<qint32>(FData.data() + FPos);
        FPos += 4;
        if (value < 0)
            Fail(aWhat);
        return value;
    }

    QByteArrayView ReadBytes(qsizetype aSize, const char *aWhat)
    {
        if (aSize < 0 || aSize > Left())
            Fail(aWhat);
        const QByteArrayView bytes = FData.sliced(FPos, aSize);
        FPos += aSize;
        return bytes;
    }

    // Static, so Read can raise the same error for its own checks. aWhat names the damaged part in
    // the message.
    [[noreturn]] static void Fail(const char *aWhat)
    {
        throw EDatasetStorage(
            u"Les langues enregistrées du composant de traduction sont endommagées (%1)."_s.arg(
                QString::fromLatin1(aWhat)));
    }

private:
    QByteArrayView FData;
    qsizetype FPos = 0;
};

void AppendInt32(QByteArray &aOut, qint32 aValue)
{
    char bytes[4];
    qToLittleEndian(aValue, bytes);
    aOut.append(bytes, 4);
}

} // namespace

QList<TStoredLanguage> TStoredLanguages::Read(QByteArrayView aData)
{
    TBlobReader reader(aData);
    const qint32 count = reader.ReadCount("nombre de langues");
    // Each language takes at least its two lengths: a count beyond that is damage, not a
    // reason to reserve memory.
    if (count > reader.Left() / 8)
        TBlobReader::Fail("nombre de langues");
    QList<TStoredLanguage> languages;
    languages.reserve(count);
    for (qint32 index = 0; index < count; ++index) {
        TStoredLanguage language;
        const qint32 codeLength = reader.ReadCount("longueur du code");
        // Compares in UTF-16 units: with 10 bytes left, a code of 5 units passes and one of 6
        // fails.
        if (codeLength > reader.Left() / 2)
            TBlobReader::Fail("longueur du code");
        const QByteArrayView code = reader.ReadBytes(qsizetype(codeLength) * 2, "code");
        language.Code.resize(codeLength);
        for (qint32 unit = 0; unit < codeLength; ++unit)
            language.Code[unit] = QChar(qFromLittleEndian<quint16>(code.data() + unit * 2));
        const qint32 size = reader.ReadCount("taille de la table");
        // Copies the bytes out of the view, so the result stays valid after the input is released.
        language.Table = reader.ReadBytes(size, "table").toByteArray();
        languages.append(std::move(language));
    }
    // Leftover bytes mean that the counts and the data disagree, even though each language fitted.
    if (reader.Left() != 0)
        TBlobReader::Fail("octets en trop");
    return languages;
}

// An empty list gives just the four bytes of a zero count. One language "EN" with a 10-byte table
// gives 26 bytes: 4 for the count, 4 and 4 for the code, 4 and 10 for the table.
QByteArray TStoredLanguages::Write(const QList<TStoredLanguage> &aLanguages)
{
    QByteArray out;
    AppendInt32(out, qint32(aLanguages.size()));
    for (const TStoredLanguage &language : aLanguages) {
        AppendInt32(out, qint32(language.Code.size()));
        for (const QChar unit : language.Code) {
            char bytes[2];
            qToLittleEndian(unit.unicode(), bytes);
            out.append(bytes, 2);
        }
        AppendInt32(out, qint32(language.Table.size()));
        out.append(language.Table);
    }
    return out;
}

void TStoredLanguages::DefineLanguageTable(TMemTable &aTable)
{
    // Closes the table before its fields are replaced, and leaves it closed: the caller opens it
    // when ready.
    aTable.Close();
    aTable.ClearFields();
    aTable.SetTableName(u"FDMemTable1"_s);
    aTable.AddField(u"Id"_s, TFieldType::AnsiString, TextSize, true);
    aTable.AddField(u"DefsString"_s, TFieldType::AnsiString, TextSize);
}
