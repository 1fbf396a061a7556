/*
 * Holds an INI file as a list of lines: a header has Section set, a key line has Key set, and
 * other lines are plain text. The constructor parses the file into that list, lookups return
 * indexes into it, and edits change it in memory. UpdateFile() joins the lines again, which is how
 * comments and blank lines survive a save. An index holds only until the next insertion or
 * removal.
 */
#include "platform/ini/TIniFile.h"

#include "platform/files/TWholeFile.h"

#include <QFile>

TIniFile::TIniFile(const QString &aFileName)
    : FFileName(aFileName)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty, as a private profile does
    QByteArray bytes = file.readAll();
    // The mark is taken off so that it does not become part of the first line, and remembered so
    // that UpdateFile() can put it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        FByteOrderMark = true;
        bytes.remove(0, 3);
    }
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r'))) {
            raw.chop(1);
            // The first line alone decides the break that UpdateFile() writes after every line.
            if (i == 0)
                FLineBreak = QStringLiteral("\r\n");
        }
        // Splitting "a=1\n" gives "a=1" and an empty piece; keeping that piece would add a blank
        // line at each save.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the file's final newline
        TLine line{raw, QString(), QString()};
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            // Text after the bracket is ignored for the name: "[ Main ] x" gives "Main".
            line.Section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            // An empty Section means "not a header", so a nameless header gets a name of its own;
            // otherwise its keys would join the section above.
            if (line.Section.isEmpty())
                line.Section = QStringLiteral("[]");
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            // The first "=" ends the key, so "a=b=c" has key "a". A line such as "=x" gets an
            // empty key and is kept as plain text.
            line.Key = t.left(t.indexOf(QLatin1Char('='))).trimmed();
        }
        FLines.append(line);
    }
}

bool TIniFile::SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int TIniFile::FindSection(const QString &aSection) const
{
    // When a section appears twice, the first one is found and used.
    for (int i = 0; i < FLines.size(); ++i)
        if (!FLines.at(i).Section.isEmpty() && SameName(FLines.at(i).Section, aSection.trimmed()))
            return i;
    return -1;
}

int TIniFile::SectionEnd(int aSectionLine) const
{
    // The result is one past the section's last line: the next header, or the size of the list.
    // Comments and blank lines before that header belong to this section.
    int i = aSectionLine + 1;
    while (i < FLines.size() && FLines.at(i).Section.isEmpty())
        ++i;
    return i;
}

int TIniFile::FindKey(int aSectionLine, const QString &aKey) const
{
    // Accepts the -1 of FindSection(), so callers can chain the two without a test between.
    if (aSectionLine < 0)
        return -1;
    const int end = SectionEnd(aSectionLine);
    for (int i = aSectionLine + 1; i < end; ++i)
        if (!FLines.at(i).Key.isEmpty() && SameName(FLines.at(i).Key, aKey.trimmed()))
            return i;
    return -1;
}

QString TIniFile::ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const
{
    const int k = FindKey(FindSection(aSection), aKey);
    if (k < 0)
        return aDefault;
    const QString &text = FLines.at(k).Text;
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TIniFile::WriteString(const QString &aSection, const QString &aKey, const QString &aValue)
{
    // A line break would end the value early and start a key or section of its own.
    QString value = aValue;
    // The pair goes first, so that CR LF becomes one space and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = aKey.trimmed() + QLatin1Char('=') + value;
    int s = FindSection(aSection);
    if (s < 0) {
        FLines.append(
            TLine{QLatin1Char('[') + aSection.trimmed() + QLatin1Char(']'), aSection.trimmed(), QString()});
        FLines.append(TLine{line, QString(), aKey.trimmed()});
        return;
    }
    const int k = FindKey(s, aKey);
    if (k >= 0) {
        // The key keeps the spelling it has in the file, but spaces around "=" go: writing "b" to
        // "Host = a" gives "Host=b".
        FLines[k].Text = FLines.at(k).Key + QLatin1Char('=') + value;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays before the next section.
    int end = SectionEnd(s);
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, end moves from 3 to
    // 2. The test against s stops it just below the header of an empty section.
    while (end - 1 > s && FLines.at(end - 1).Text.trimmed().isEmpty())
        --end;
    FLines.insert(end, TLine{line, QString(), aKey.trimmed()});
}

bool TIniFile::SectionExists(const QString &aSection) const
{
    return FindSection(aSection) >= 0;
}

bool TIniFile::ValueExists(const QString &aSection, const QString &aKey) const
{
    return FindKey(FindSection(aSection), aKey) >= 0;
}

void TIniFile::DeleteKey(const QString &aSection, const QString &aKey)
{
    const int k = FindKey(FindSection(aSection), aKey);
    // Removes the first match only; a second line with the same key then becomes the one that is
    // read.
    if (k >= 0)
        FLines.removeAt(k);
}

void TIniFile::EraseSection(const QString &aSection)
{
    const int s = FindSection(aSection);
    if (s < 0)
        return;
    // The header goes with everything up to the next one, comments and blank lines included.
    FLines.remove(s, SectionEnd(s) - s);
}

QStringList TIniFile::Sections() const
{
    QStringList result;
    for (const TLine &l : FLines)
        if (!l.Section.isEmpty())
            result.append(l.Section);
    return result;
}

QStringList TIniFile::Keys(const QString &aSection) const
{
    QStringList result;
    const int s = FindSection(aSection);
    if (s < 0)
        return result;
    const int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (!FLines.at(i).Key.isEmpty())
            result.append(FLines.at(i).Key);
    return result;
}

void TIniFile::UpdateFile() const
{
    QString text;
    if (FByteOrderMark)
        text += QChar(0xFEFF);
    // The last line gets a break too, even if the file that was read ended without one.
    for (const TLine &l : FLines)
        text += l.Text + FLineBreak;
    TWholeFile::Write(FFileName, text.toUtf8(), TWholeFile::TAccess::OwnerOnlyWhenNew);
}
