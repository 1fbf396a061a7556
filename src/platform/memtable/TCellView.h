#pragma once

#include <QMetaType>
#include <QStringView>

// A stored value read in place, without a QVariant: what a filter or an index needs of a
// cell. Dates, times and values of an unusual type come as Other (read them as a QVariant).
struct TCellView
{
    enum class TKind
    {
        Null,
        Integer, // int, uint and qint64 cells
        Float,   // double and float cells
        Boolean,
        Text,
        Other
    };
    TKind Kind = TKind::Null;
    int MetaType = QMetaType::UnknownType;
    qint64 Integer = 0;
    double Float = 0;
    bool Boolean = false;
    QStringView Text;
};
