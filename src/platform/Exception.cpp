#include "platform/Exception.h"

Exception::Exception(const QString &aMessage)
    : FMessage(aMessage)
    , FUtf8(aMessage.toUtf8())
{
}
