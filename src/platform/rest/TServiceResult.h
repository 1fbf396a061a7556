#pragma once

#include <QByteArray>
#include <QJsonValue>

// The decoded answer of one operation: Value for Scalar (the "value" member),
// Object (the object) and List (the array); Stream for a raw body.
struct TServiceResult
{
    QJsonValue Value;
    QByteArray Stream;
};
