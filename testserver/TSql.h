#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Small helpers over QSqlQuery that raise EServiceFault (400 "SqlError") instead of
// returning false, so handlers read straight through.
class TSql
{
public:
    static QSqlQuery Exec(const QSqlDatabase &aDb, const QString &aSql, const QVariantList &aBinds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    static QVariant Scalar(const QSqlDatabase &aDb, const QString &aSql, const QVariantList &aBinds = {});
    // A name quoted for SQL ("Check", "From" and "To" are columns of the club tables).
    static QString Quote(const QString &aName);

    // Runs aWork inside one transaction, rolled back when it raises.
    template <typename F> static void InTransaction(QSqlDatabase &aDb, F &&aWork)
    {
        Begin(aDb);
        try {
            aWork();
        } catch (...) {
            aDb.rollback();
            throw;
        }
        Commit(aDb);
    }

private:
    static void Begin(QSqlDatabase &aDb);
    static void Commit(QSqlDatabase &aDb);
};
