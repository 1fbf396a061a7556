/*
 * Keeps the logged requests in one list behind a mutex, so that one thread can append while others
 * read. Readers get copies made under the lock, which a later Append or Clear does not change.
 */
#include "testserver/TRequestLog.h"

#include "testserver/TServerRequest.h"

#include <QMutexLocker>

QByteArray TLoggedRequest::Header(const QByteArray &aName) const
{
    // An absent header and one with an empty value both give empty bytes here; HasHeader tells
    // them apart.
    return TServerRequest::FindHeader(Headers, aName).value_or(QByteArray());
}

bool TLoggedRequest::HasHeader(const QByteArray &aName) const
{
    return TServerRequest::FindHeader(Headers, aName).has_value();
}

void TRequestLog::Append(const TLoggedRequest &aRequest)
{
    QMutexLocker lock(&FMutex);
    FEntries.append(aRequest);
}

QList<TLoggedRequest> TRequestLog::Entries() const
{
    QMutexLocker lock(&FMutex);
    return FEntries;
}

QList<TLoggedRequest> TRequestLog::Entries(const QString &aOperation) const
{
    QMutexLocker lock(&FMutex);
    QList<TLoggedRequest> out;
    for (const auto &e : FEntries)
        if (e.Operation.compare(aOperation, Qt::CaseInsensitive) == 0)
            out.append(e);
    return out;
}

TLoggedRequest TRequestLog::Last(const QString &aOperation) const
{
    QMutexLocker lock(&FMutex);
    // Walks back from the newest entry. An empty name matches whatever came last, while Entries
    // with an empty name picks just the requests that no route matched.
    for (auto it = FEntries.crbegin(); it != FEntries.crend(); ++it)
        if (aOperation.isEmpty() || it->Operation.compare(aOperation, Qt::CaseInsensitive) == 0)
            return *it;
    return {};
}

int TRequestLog::Count() const
{
    QMutexLocker lock(&FMutex);
    return int(FEntries.size());
}

void TRequestLog::Clear()
{
    QMutexLocker lock(&FMutex);
    FEntries.clear();
}
