#pragma once

#include "core/entities/TEntityClass.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QVariant>

// One row of an entity class, as the club server's JSON carries it. Values are QVariant
// (int, QString, double, QDateTime, QByteArray, bool); a null QVariant is a column
// without a value. A blob the server only announced ("Name@xdata.proxy") is not loaded
// and is never sent back.
class TEntityRow
{
public:
    TEntityRow() = default;
    explicit TEntityRow(const TEntityClass &aClass);

    // Reads a row; "$id", "@xdata.type" and unknown members are ignored. Raises
    // EConvertError for a value of the wrong type.
    static TEntityRow FromJson(const TEntityClass &aClass, const QJsonObject &aObject);
    static QList<TEntityRow> ListFromJson(const TEntityClass &aClass, const QJsonArray &aArray);
    // Every column except blobs that are not loaded; nulls as null, dates without zone.
    // For an insert, columns the database produces (NoInsert) are left out too.
    QJsonObject ToJson(bool bForInsert = false) const;

    bool IsValid() const { return FClass != nullptr; }
    const TEntityClass *Class() const { return FClass; }

    // By property or column name, case-insensitive; raises EConvertError for an unknown name.
    QVariant Value(const QString &aName) const;
    void SetValue(const QString &aName, const QVariant &aValue);
    bool IsNull(const QString &aName) const { return Value(aName).isNull(); }
    QVariant Key() const;

    bool IsBlobLoaded(const QString &aName) const;
    // The server's address of a blob that is not loaded (relative to the endpoint).
    QString BlobProxy(const QString &aName) const;

    // Date texts of the wire.
    static QString FormatDateTime(const QDateTime &aValue);
    static QDateTime ParseDateTime(const QString &aText);

private:
    int Index(const QString &aName) const;

    const TEntityClass *FClass = nullptr;
    QList<QVariant> FValues;
    QList<bool> FLoaded;     // per column: false for a blob that is not loaded
    QList<QString> FProxies; // per column: the server's address of such a blob
};
