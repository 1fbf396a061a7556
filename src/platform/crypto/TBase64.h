#pragma once

#include <QByteArray>
#include <QString>

// Base64 as the club server and the stored change sets expect it: standard alphabet,
// "=" padding, CR LF between lines of 76 characters and none after the last line.
class TBase64
{
public:
    static QString Encode(const QByteArray &aBytes);
    // Accepts the text with or without its CR LF line breaks; any other character outside
    // the alphabet raises EConvertError.
    static QByteArray Decode(const QString &aText);
};
