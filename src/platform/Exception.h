#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error this code base raises on purpose. The message is what the
// user sees in the error display, so it never carries passwords, tokens or bodies.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &aMessage);

    const QString &Message() const noexcept { return FMessage; }
    // The message as a whole sentence, to be followed by another: a server's own text may end
    // without a stop.
    QString Sentence() const;
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A text that should have been a number, a date or a boolean.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file or folder could not be read, written, created or deleted.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};
