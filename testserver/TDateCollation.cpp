/*
 * Lets SQLite order text columns as dates by rewriting both texts into one fixed-width digit form
 * and comparing the bytes. SQLite calls Compare whenever a comparison or sort uses the collation.
 * It keeps collations per connection, so Register must run on each connection before a statement
 * there needs it.
 */
#include "testserver/TDateCollation.h"

#include "testserver/EServiceFault.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

bool Digits(const char *aText, int aCount)
{
    // Does not check the length; callers test it first, since SQLite passes a length and does not
    // promise a terminating zero.
    for (int i = 0; i < aCount; ++i) {
        if (aText[i] < '0' || aText[i] > '9')
            return false;
    }
    return true;
}

// "YYYY-MM-DD[(T| )HH:MM[:SS[.zzz]]]" or "YYYYMMDD[THHMMSS[zzz]]" as "YYYYMMDDHHMMSSzzz";
// anything else is no date.
bool Canonical(const char *aText, int aLength, char (&aOut)[17])
{
    // Parts the text lacks stay '0', which makes a date alone midnight: 2025-06-30 becomes
    // 2025063000000000. The 17th byte is filler and equal in all results.
    std::memset(aOut, '0', sizeof aOut);
    int pos = 0;
    if (aLength >= 10 && Digits(aText, 4) && aText[4] == '-' && Digits(aText + 5, 2) && aText[7] == '-' &&
        Digits(aText + 8, 2)) {
        std::memcpy(aOut, aText, 4);
        std::memcpy(aOut + 4, aText + 5, 2);
        std::memcpy(aOut + 6, aText + 8, 2);
        pos = 10;
        if (pos == aLength)
            return true;
        if ((aText[pos] != 'T' && aText[pos] != ' ') || aLength < pos + 6 || !Digits(aText + pos + 1, 2) ||
            aText[pos + 3] != ':' || !Digits(aText + pos + 4, 2))
            return false;
        std::memcpy(aOut + 8, aText + pos + 1, 2);
        std::memcpy(aOut + 10, aText + pos + 4, 2);
        pos += 6;
        if (pos + 3 <= aLength && aText[pos] == ':' && Digits(aText + pos + 1, 2)) {
            std::memcpy(aOut + 12, aText + pos + 1, 2);
            pos += 3;
            if (pos + 4 <= aLength && aText[pos] == '.' && Digits(aText + pos + 1, 3)) {
                std::memcpy(aOut + 14, aText + pos + 1, 3);
                pos += 4;
            }
        }
        // Leftover characters mean no date: 2025-06-30T10:15Z stops at the Z and is refused.
        return pos == aLength;
    }
    if (aLength >= 8 && Digits(aText, 8)) {
        std::memcpy(aOut, aText, 8);
        if (aLength == 8)
            return true;
        // 15 characters are date, T and HHMMSS; 18 add the milliseconds.
        if (aText[8] != 'T' || (aLength != 15 && aLength != 18) || !Digits(aText + 9, aLength - 9))
            return false;
        std::memcpy(aOut + 8, aText + 9, std::size_t(aLength - 9));
        return true;
    }
    return false;
}

int Compare(void *, int aLength1, const void *aText1, int aLength2, const void *aText2)
{
    char first[17];
    char second[17];
    const bool date1 = Canonical(static_cast<const char *>(aText1), aLength1, first);
    const bool date2 = Canonical(static_cast<const char *>(aText2), aLength2, second);
    if (date1 && date2)
        return std::memcmp(first, second, sizeof first);
    if (date1 != date2)
        return date1 ? -1 : 1;
    // Plain byte order, with the shorter text first when one is the start of the other.
    const int common = std::min(aLength1, aLength2);
    const int order = std::memcmp(aText1, aText2, std::size_t(common));
    return order != 0 ? order : aLength1 - aLength2;
}

} // namespace

void TDateCollation::Register(QSqlDatabase &aDb)
{
    // The driver hands out its native handle as a variant, so the type name is checked before the
    // cast; another driver's handle would be read as the wrong pointer.
    const QVariant handle = aDb.driver()->handle();
    sqlite3 *connection = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                              ? *static_cast<sqlite3 *const *>(handle.data())
                              : nullptr;
    if (!connection || sqlite3_create_collation(connection, Name, SQLITE_UTF8, nullptr, Compare) != SQLITE_OK)
        throw EServiceFault(500, QStringLiteral("DatabaseError"),
                            QStringLiteral("The date collation cannot be registered"));
}
