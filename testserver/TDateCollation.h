#pragma once

class QSqlDatabase;

// SQLite keeps the club's dates as text, so "ActivityDate <= '2025-06-30'" would compare
// characters and leave out a date stored as 2025-06-30T00:00:00. A database server compares
// them as dates; the date and time columns of the test server's tables use this collation
// so that a query sent as text behaves the same here: both sides are read as a date and
// time (a date alone is midnight) and compared as such; a text that is no date compares
// as text after every date.
class TDateCollation
{
public:
    static constexpr const char *Name = "CLUBDATE";
    // Registers the collation on an open SQLite connection.
    static void Register(QSqlDatabase &aDb);
};
