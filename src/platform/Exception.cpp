/*
 * Stores the message together with its UTF-8 bytes, so the pointer what() returns stays valid
 * while the exception lives.
 */
#include "platform/Exception.h"

Exception::Exception(const QString &aMessage)
    : FMessage(aMessage)
    , FUtf8(aMessage.toUtf8())
{
}

QString Exception::Sentence() const
{
    // An empty message stays empty instead of becoming a lone stop.
    if (FMessage.isEmpty() || FMessage.endsWith(QLatin1Char('.')) || FMessage.endsWith(QLatin1Char('!')) ||
        FMessage.endsWith(QLatin1Char('?')))
        return FMessage;
    return FMessage + QLatin1Char('.');
}
