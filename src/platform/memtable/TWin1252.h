#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the single-byte text of the club server's AnsiString and Memo columns.
// Characters it cannot hold become "?"; its five unassigned bytes map to the C1 controls.
class TWin1252
{
public:
    static QByteArray Encode(QStringView aText);
    static QString Decode(QByteArrayView aBytes);
    // The text as a single-byte column keeps it: Decode(Encode(aText)).
    static QString Normalize(const QString &aText);
};
