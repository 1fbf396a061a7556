#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariantMap>

// One row of a change set as the server decoded it.
struct TLoggedChangeRow
{
    QString RowState;     // "Inserted", "Modified", "Deleted"
    QVariantMap Original; // values before the change (NULL values absent)
    QVariantMap Current;  // values after the change (inserted and modified rows)
};

// One request as the server saw it, for tests to assert on.
struct TLoggedRequest
{
    QString Method;
    QString Path;
    QString Operation; // operation or entity set name; empty when no route matched
    QList<QPair<QByteArray, QByteArray>> Headers;
    QVariantMap Parameters; // decoded: JSON body members, query items, path parameters
    QString ChangeSetTable;
    QList<TLoggedChangeRow> ChangeRows;
    int Status = 0; // status answered; 0 for a dropped connection

    QByteArray Header(const QByteArray &aName) const;
    bool HasHeader(const QByteArray &aName) const;
};

// The server's request log. Written on the server's thread, read from any thread.
class TRequestLog
{
public:
    void Append(const TLoggedRequest &aRequest);
    QList<TLoggedRequest> Entries() const;
    // Entries whose operation name is aOperation (case-insensitive).
    QList<TLoggedRequest> Entries(const QString &aOperation) const;
    // The last entry of that operation, or an empty one with Status 0.
    TLoggedRequest Last(const QString &aOperation = QString()) const;
    int Count() const;
    void Clear();

private:
    mutable QMutex FMutex;
    QList<TLoggedRequest> FEntries;
};
