#pragma once

#include <QString>
#include <QStringList>

// An INI file with the semantics of a Windows private profile: section and key names
// are compared without regard to letter case, keys and sections already present keep
// their place, new keys go at the end of their section and new sections at the end of
// the file, values are stored raw (no quoting, no escaping), text is UTF-8. A file made by
// UpdateFile() is readable by its owner only (it may hold personal data); a file that
// exists keeps its permissions, its line breaks and its byte-order mark.
// Changes are held in memory until UpdateFile(), which replaces the whole file at once,
// so a failed write leaves the previous file as it was.
class TIniFile
{
public:
    explicit TIniFile(const QString &aFileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &aSection, const QString &aKey, const QString &aDefault) const;
    // A line break in aValue becomes a space: a value holds one line of the file.
    void WriteString(const QString &aSection, const QString &aKey, const QString &aValue);

    bool SectionExists(const QString &aSection) const;
    bool ValueExists(const QString &aSection, const QString &aKey) const;
    void DeleteKey(const QString &aSection, const QString &aKey);
    void EraseSection(const QString &aSection);
    QStringList Sections() const;
    QStringList Keys(const QString &aSection) const;

    // Writes the file atomically; raises EInOutError when it cannot.
    void UpdateFile() const;

private:
    struct TLine
    {
        QString Text;
        QString Section; // for a section header: its name; otherwise empty
        QString Key;     // for a key line: its name; otherwise empty
    };

    int FindSection(const QString &aSection) const;
    int FindKey(int aSectionLine, const QString &aKey) const;
    int SectionEnd(int aSectionLine) const;
    static bool SameName(const QString &a, const QString &b);

    QString FFileName;
    QList<TLine> FLines;
    QString FLineBreak = QStringLiteral("\n");
    bool FByteOrderMark = false;
};
