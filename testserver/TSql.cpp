#include "testserver/TSql.h"

#include "testserver/EServiceFault.h"

#include <QSqlError>

QSqlQuery TSql::Exec(const QSqlDatabase &aDb, const QString &aSql, const QVariantList &aBinds)
{
    QSqlQuery q(aDb);
    q.setForwardOnly(true);
    bool ok = false;
    if (aBinds.isEmpty()) {
        ok = q.exec(aSql);
    } else {
        ok = q.prepare(aSql);
        if (ok) {
            for (const QVariant &v : aBinds)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok)
        throw EServiceFault(400, QStringLiteral("SqlError"), q.lastError().text());
    return q;
}

QVariant TSql::Scalar(const QSqlDatabase &aDb, const QString &aSql, const QVariantList &aBinds)
{
    QSqlQuery q = Exec(aDb, aSql, aBinds);
    return q.next() ? q.value(0) : QVariant();
}

QString TSql::Quote(const QString &aName)
{
    QString n = aName;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void TSql::Begin(QSqlDatabase &aDb)
{
    // IMMEDIATE takes the write lock at once, so two door stations recording the same
    // ticket are put one after the other instead of failing on a lock upgrade.
    Exec(aDb, QStringLiteral("BEGIN IMMEDIATE"));
}

void TSql::Commit(QSqlDatabase &aDb)
{
    Exec(aDb, QStringLiteral("COMMIT"));
}
