#pragma once

#include <QList>
#include <QString>

// One statement an operation runs on the club server, with the server table name sent
// along; the markers are those of TClubSql::Expand.
struct TClubStatementDef
{
    QString Operation;
    QString ServerTable;
    QString Sql;
};

// The registry of the statements the club data module runs, in the order each
// operation runs them.
class TClubStatements
{
public:
    static const QList<TClubStatementDef> &All();
    // The statements of aOperation in order; raises std::logic_error when there is none.
    static QList<TClubStatementDef> Of(const QString &aOperation);
};
