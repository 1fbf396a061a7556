#pragma once

#include "platform/Exception.h"

#include <QStringList>

// The server refused some changes of a send for good: they left the log and are told; the
// others of the send are stored. Names holds what each refused change was, as the message
// names it ("l'échantillon de 17:10").
class EChangesRefused : public Exception
{
public:
    EChangesRefused(const QString &aMessage, const QStringList &aNames)
        : Exception(aMessage)
        , FNames(aNames)
    {
    }

    const QStringList &Names() const { return FNames; }

private:
    QStringList FNames;
};
