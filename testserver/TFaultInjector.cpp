/*
 * Keeps at most one fault per lower-cased operation name and hands it out request by request, with
 * the mutex held in each method because two threads share the map.
 */
#include "testserver/TFaultInjector.h"

#include <QMutexLocker>

void TFaultInjector::Set(const QString &aOperation, const TFault &aFault)
{
    QMutexLocker lock(&FMutex);
    FFaults.insert(aOperation.toLower(), aFault);
}

void TFaultInjector::Clear(const QString &aOperation)
{
    QMutexLocker lock(&FMutex);
    FFaults.remove(aOperation.toLower());
}

void TFaultInjector::ClearAll()
{
    QMutexLocker lock(&FMutex);
    FFaults.clear();
    ++FGeneration;
}

quint64 TFaultInjector::Generation()
{
    QMutexLocker lock(&FMutex);
    return FGeneration;
}

std::optional<TFault> TFaultInjector::Take(const QString &aOperation)
{
    QMutexLocker lock(&FMutex);
    const QString key = aOperation.toLower();
    auto it = FFaults.find(key);
    if (it == FFaults.end())
        return std::nullopt;
    // With Skip 1 and Times 2, the first request passes, the next two get the fault, and the entry
    // is then erased.
    if (it->Skip > 0) {
        --it->Skip;
        return std::nullopt;
    }
    const TFault fault = *it;
    if (it->Times > 0 && --it->Times == 0)
        FFaults.erase(it);
    return fault;
}
