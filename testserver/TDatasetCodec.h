#pragma once

#include "platform/memtable/TDatasetImage.h"

#include <QByteArray>

// The dataset storage formats the server speaks, over the platform's readers and writers.
class TDatasetCodec
{
public:
    // Raises EDatasetStorage.
    static TDatasetImage ReadBinary(const QByteArray &aBytes);
    static QByteArray WriteJson(const TDatasetImage &aImage);
    static QByteArray WriteBinary(const TDatasetImage &aImage);
};
