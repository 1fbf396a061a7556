// lgvtables: turns the tab-separated source of the stored language tables into each
// program's "ResourcesBin" (its English and French tables in the binary dataset format).
//   lgvtables <source.tsv> <output folder> <program>...
// Writes <output folder>/<program>.ResourcesBin for each program named. Any fault of the
// source ends it with code 1 and names the line: a wrong number of columns, an unknown or
// missing program, an empty Id, an Id twice in one program's table, a text that
// Windows-1252 cannot encode or that takes more than 500 bytes in it.
#include "core/translation/TStoredLanguages.h"
#include "platform/Exception.h"
#include "platform/memtable/TMemTable.h"
#include "platform/memtable/TWin1252.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A fault in one source row. Run catches it inside the line loop, where the line number is known.
class ESourceError : public Exception
{
public:
    using Exception::Exception;
};

// One row as it goes into a program's tables. A source line naming several programs yields one
// copy for each.
struct TSourceRow
{
    QString Id;
    QString English;
    QString French;
};

// The first row that is neither blank nor a comment must equal this exactly, tabs included.
const QString Header = u"Programs\tId\tEnglish\tFrench"_s;

void CheckText(const QString &aText, const QString &aColumn)
{
    for (const QChar character : aText) {
        // Windows-1252 uses most bytes from 80 to 9F for printable characters, so these control
        // codes are refused by name, such as "U+0085", before the general encoding check.
        if (character.unicode() >= 0x80 && character.unicode() <= 0x9F)
            throw ESourceError(
                aColumn + u": control character U+%1"_s.arg(int(character.unicode()), 4, 16, QChar(u'0')));
    }
    // A text that Normalize changes would not come back from the table as it was written.
    if (TWin1252::Normalize(aText) != aText)
        throw ESourceError(aColumn + u": a character Windows-1252 cannot encode"_s);
    // Measured after encoding, because the column size counts single-byte characters: 500 bytes
    // pass, 501 do not.
    if (TWin1252::Encode(aText).size() > TStoredLanguages::TextSize)
        throw ESourceError(aColumn + u": more than %1 bytes"_s.arg(TStoredLanguages::TextSize));
}

// Builds one language's table in memory and returns its saved bytes. Called twice with the same
// rows, it gives the English and the French table the same Ids in the same order.
QByteArray TableBytes(const QList<TSourceRow> &aRows, bool bFrench)
{
    TMemTable table;
    TStoredLanguages::DefineLanguageTable(table);
    table.SetCachedUpdates(false);
    table.Open();
    // The field objects are looked up once and then address whichever row is current, here the one
    // just appended.
    TField *id = table.FieldByName(u"Id"_s);
    TField *text = table.FieldByName(u"DefsString"_s);
    for (const TSourceRow &row : aRows) {
        table.Append();
        id->SetAsString(row.Id);
        text->SetAsString(bFrench ? row.French : row.English);
        table.Post();
    }
    return table.SaveToBytes();
}

// Reads and checks the whole source before the first write, so a source fault leaves the output
// files as they were.
int Run(const QString &aSource, const QString &aOutput, const QStringList &aPrograms)
{
    QFile source(aSource);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read\n", qPrintable(aSource));
        return 1;
    }
    QHash<QString, QList<TSourceRow>> rows;
    // For each program, the line where each Id was first seen, so that a duplicate can point back
    // to it.
    QHash<QString, QHash<QString, int>> lineOfId;
    bool headerSeen = false;
    int lineNumber = 0;
    while (!source.atEnd()) {
        // Counts blank and comment lines too, so the reported number matches the one in a text
        // editor.
        ++lineNumber;
        QString line = QString::fromUtf8(source.readLine());
        // The line feed goes first, since a carriage return is last only once it is removed. A
        // final line without either is accepted.
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line holding only spaces is not blank here and fails the checks below.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            if (!headerSeen) {
                if (line != Header)
                    throw ESourceError(
                        u"the first row must be the header \"Programs, Id, English, French\""_s);
                headerSeen = true;
                continue;
            }
            const QStringList columns = line.split(u'\t');
            // An empty translation still counts as a column, so its tabs must be present.
            if (columns.size() != 4)
                throw ESourceError(u"%1 columns instead of 4"_s.arg(columns.size()));
            const QString &id = columns[1];
            if (id.isEmpty())
                throw ESourceError(u"empty Id"_s);
            CheckText(id, u"Id"_s);
            CheckText(columns[2], u"English"_s);
            CheckText(columns[3], u"French"_s);
            // "A,,B" names two programs, as empty parts are dropped. Spaces around a name are
            // trimmed at each use below.
            const QStringList programs = columns[0].split(u',', Qt::SkipEmptyParts);
            if (programs.isEmpty())
                throw ESourceError(u"no program"_s);
            for (const QString &program : programs) {
                // Only programs given on the command line are accepted, so a misspelt name stops
                // the run instead of losing its row.
                if (!aPrograms.contains(program.trimmed()))
                    throw ESourceError(u"unknown program \"%1\""_s.arg(program.trimmed()));
                QHash<QString, int> &lines = lineOfId[program.trimmed()];
                // The same Id may serve several programs, but not one program twice. "A,A" on a
                // single line also fails, because the first pass has just recorded the Id.
                if (lines.contains(id))
                    throw ESourceError(u"Id \"%1\" already on line %2 for %3"_s.arg(id).arg(lines[id]).arg(
                        program.trimmed()));
                lines.insert(id, lineNumber);
                rows[program.trimmed()].append({id, columns[2], columns[3]});
            }
        } catch (const ESourceError &error) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(aSource), lineNumber, qPrintable(error.Message()));
            return 1;
        }
    }
    // Reached with an empty source or one made up of comments alone.
    if (!headerSeen) {
        std::fprintf(stderr, "%s: no header row\n", qPrintable(aSource));
        return 1;
    }
    QDir().mkpath(aOutput);
    for (const QString &program : aPrograms) {
        // A program that no row names gets an empty list here, and so a file with two empty
        // tables.
        const QList<TSourceRow> &programRows = rows[program];
        const QByteArray blob = TStoredLanguages::Write(
            {{u"EN"_s, TableBytes(programRows, false)}, {u"FR"_s, TableBytes(programRows, true)}});
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write keeps the earlier file. Programs already written before a failure keep their new
        // files.
        QSaveFile out(QDir(aOutput).filePath(program + u".ResourcesBin"_s));
        if (!out.open(QIODevice::WriteOnly) || out.write(blob) != blob.size() || !out.commit()) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // At least one program must follow the two paths. Wrong usage returns 2, apart from the 1 used
    // for faults.
    if (argc < 4) {
        std::fprintf(stderr, "usage: lgvtables <source.tsv> <output folder> <program>...\n");
        return 2;
    }
    QStringList programs;
    for (int index = 3; index < argc; ++index)
        programs.append(QString::fromLocal8Bit(argv[index]));
    try {
        return Run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), programs);
    } catch (const Exception &error) {
        // Catches what the line loop does not, such as an error raised while a table is built or
        // saved; no source line can be named for it.
        std::fprintf(stderr, "lgvtables: %s\n", qPrintable(error.Message()));
        return 1;
    }
}
