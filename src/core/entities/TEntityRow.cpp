/*
 * Converts rows between the server's JSON and typed values, and gives access to them by name.
 * Values, loaded flags and proxies sit in three lists parallel to the class's columns, so one
 * index serves all of them. FromJson fills them, SetValue replaces a value, and ToJson writes out
 * what is marked as loaded. A row keeps only a pointer to its class, which must therefore outlive
 * it.
 */
#include "core/entities/TEntityRow.h"

#include "platform/Exception.h"

#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString ProxySuffix = QStringLiteral("@xdata.proxy");

EConvertError WrongValue(const TEntityClass &aClass, const TEntityColumn &aColumn, const QString &aExpected)
{
    return EConvertError(QStringLiteral("Le membre %1 d'une ligne %2 ne contient pas %3.")
                             .arg(aColumn.Property, aClass.ClassName(), aExpected));
}

QVariant FromJsonValue(const TEntityClass &aClass, const TEntityColumn &aColumn, const QJsonValue &aValue)
{
    // Null is accepted for a column of any type; bRequired is not checked here.
    if (aValue.isNull() || aValue.isUndefined())
        return QVariant();
    switch (aColumn.Type) {
    case TEntityType::Integer: {
        // JSON has a single number type, so whole numbers are recognised by value: 3.0 passes, 3.5
        // does not. The range is tested before the cast because converting an out-of-range double
        // to int is undefined; 2147483648 is refused.
        const double Number = aValue.toDouble(std::nan(""));
        if (!aValue.isDouble() || std::floor(Number) != Number || Number < -2147483648.0 ||
            Number > 2147483647.0)
            throw WrongValue(aClass, aColumn, QStringLiteral("un nombre entier"));
        return int(Number);
    }
    case TEntityType::Double:
        if (!aValue.isDouble())
            throw WrongValue(aClass, aColumn, QStringLiteral("un nombre"));
        return aValue.toDouble();
    case TEntityType::Text:
        if (!aValue.isString())
            throw WrongValue(aClass, aColumn, QStringLiteral("un texte"));
        return aValue.toString();
    case TEntityType::DateTime: {
        const QDateTime Value =
            aValue.isString() ? TEntityRow::ParseDateTime(aValue.toString()) : QDateTime();
        if (!Value.isValid())
            throw WrongValue(aClass, aColumn, QStringLiteral("une date"));
        return Value;
    }
    case TEntityType::Blob: {
        if (!aValue.isString())
            throw WrongValue(aClass, aColumn, QStringLiteral("des données Base64"));
        // Without the abort option Qt would skip invalid characters and return damaged data
        // instead of reporting an error.
        const auto Decoded = QByteArray::fromBase64Encoding(aValue.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!Decoded)
            throw WrongValue(aClass, aColumn, QStringLiteral("des données Base64"));
        return *Decoded;
    }
    case TEntityType::Boolean:
        if (!aValue.isBool())
            throw WrongValue(aClass, aColumn, QStringLiteral("vrai ou faux"));
        return aValue.toBool();
    }
    return QVariant();
}

QJsonValue ToJsonValue(const TEntityColumn &aColumn, const QVariant &aValue)
{
    // A null variant of type QString goes on to the switch, so a text column writes it as "" and
    // not as null. Other null variants become JSON null.
    if (aValue.isNull() && aValue.typeId() != QMetaType::QString)
        return QJsonValue(QJsonValue::Null);
    switch (aColumn.Type) {
    case TEntityType::Integer:
        return aValue.toInt();
    case TEntityType::Double:
        return aValue.toDouble();
    case TEntityType::Text:
        return aValue.toString();
    case TEntityType::DateTime:
        return TEntityRow::FormatDateTime(aValue.toDateTime());
    case TEntityType::Blob:
        return QString::fromLatin1(aValue.toByteArray().toBase64());
    case TEntityType::Boolean:
        return aValue.toBool();
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace

TEntityRow::TEntityRow(const TEntityClass &aClass)
    : FClass(&aClass)
    , FValues(aClass.Columns().size())
    , FLoaded(aClass.Columns().size(), false)
    , FProxies(aClass.Columns().size())
{
    // Blobs start as not loaded and other columns as loaded. A non-blob column missing from the
    // JSON therefore stays null and is written as null by ToJson.
    for (qsizetype Index = 0; Index < aClass.Columns().size(); ++Index)
        FLoaded[Index] = aClass.Columns().at(Index).Type != TEntityType::Blob;
}

TEntityRow TEntityRow::FromJson(const TEntityClass &aClass, const QJsonObject &aObject)
{
    TEntityRow Row(aClass);
    for (auto Member = aObject.constBegin(); Member != aObject.constEnd(); ++Member) {
        const QString Name = Member.key();
        if (Name.endsWith(ProxySuffix)) {
            const int Index = aClass.IndexOf(Name.chopped(ProxySuffix.size()));
            if (Index >= 0 && aClass.Columns().at(Index).Type == TEntityType::Blob) {
                Row.FLoaded[Index] = false;
                Row.FProxies[Index] = Member.value().toString();
            }
            continue;
        }
        if (Name.startsWith(QLatin1Char('$')) || Name.contains(QLatin1Char('@')))
            continue; // "$id", "@xdata.type" and other annotations
        const int Index = aClass.IndexOf(Name);
        if (Index < 0)
            continue;
        const TEntityColumn &Column = aClass.Columns().at(Index);
        Row.FValues[Index] = FromJsonValue(aClass, Column, Member.value());
        // A blob sent inline counts as loaded even when its value is null, so ToJson will include
        // it.
        Row.FLoaded[Index] = true;
    }
    return Row;
}

QList<TEntityRow> TEntityRow::ListFromJson(const TEntityClass &aClass, const QJsonArray &aArray)
{
    QList<TEntityRow> Rows;
    Rows.reserve(aArray.size());
    for (const QJsonValue &Each : aArray) {
        // One element that is not an object rejects the whole array; no partial list is returned.
        if (!Each.isObject())
            throw EConvertError(QStringLiteral("Une liste de lignes %1 contient autre chose que des lignes.")
                                    .arg(aClass.ClassName()));
        Rows.append(FromJson(aClass, Each.toObject()));
    }
    return Rows;
}

QJsonObject TEntityRow::ToJson(bool bForInsert) const
{
    QJsonObject Object;
    if (!FClass)
        return Object;
    for (qsizetype Index = 0; Index < FValues.size(); ++Index) {
        const TEntityColumn &Column = FClass->Columns().at(Index);
        // Leaving out a blob that was not loaded keeps its placeholder null from being sent as if
        // the picture were empty.
        if (!FLoaded.at(Index) || (bForInsert && Column.bNoInsert))
            continue;
        Object.insert(Column.Property, ToJsonValue(Column, FValues.at(Index)));
    }
    return Object;
}

int TEntityRow::Index(const QString &aName) const
{
    const int Result = FClass ? FClass->IndexOf(aName) : -1;
    // A row without a class has no columns, so any name raises here, before the lists are
    // accessed.
    if (Result < 0)
        throw EConvertError(QStringLiteral("%1 n'a pas de membre %2.")
                                .arg(FClass ? FClass->ClassName() : QStringLiteral("Une ligne vide"), aName));
    return Result;
}

QVariant TEntityRow::Value(const QString &aName) const
{
    return FValues.at(Index(aName));
}

void TEntityRow::SetValue(const QString &aName, const QVariant &aValue)
{
    const int At = Index(aName);
    // The variant is stored as given, without a check against the column type; ToJson converts it
    // later. Marking it loaded and clearing the proxy makes a newly set blob part of the next
    // ToJson.
    FValues[At] = aValue;
    FLoaded[At] = true;
    FProxies[At].clear();
}

QVariant TEntityRow::Key() const
{
    // Unlike Value, this returns a null variant instead of raising when there is no class or no
    // key column.
    if (!FClass || FClass->KeyIndex() < 0)
        return QVariant();
    return FValues.at(FClass->KeyIndex());
}

bool TEntityRow::IsBlobLoaded(const QString &aName) const
{
    // Also true for columns that are not blobs, since they are loaded from the start.
    return FLoaded.at(Index(aName));
}

QString TEntityRow::BlobProxy(const QString &aName) const
{
    return FProxies.at(Index(aName));
}

QString TEntityRow::FormatDateTime(const QDateTime &aValue)
{
    // Milliseconds are dropped, and the quotes keep the T as a literal letter.
    return aValue.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QDateTime TEntityRow::ParseDateTime(const QString &aText)
{
    // The wire carries local dates without a zone; a fraction or a zone some servers add
    // is read past, not converted, so the wall-clock time stays what the club entered.
    static const QRegularExpression Pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?"
                       "(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    // "2024-05-01T10:30:00Z" gives 10:30 local time. Anything beyond the accepted shape, even a
    // trailing space, makes the date invalid.
    const QRegularExpressionMatch Match = Pattern.match(aText);
    if (!Match.hasMatch())
        return QDateTime();
    const QDate Date(Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
    int Milliseconds = 0;
    // Padding and cutting turn the fraction into milliseconds: "5" becomes "500", and "1234567"
    // becomes "123".
    if (!Match.captured(7).isEmpty())
        Milliseconds = QString(Match.captured(7) + QStringLiteral("00")).left(3).toInt();
    // Groups that did not match are empty and convert to 0, so a date alone means midnight.
    const QTime Time(Match.captured(4).toInt(), Match.captured(5).toInt(), Match.captured(6).toInt(),
                     Milliseconds);
    // The pattern checks digits only; a month 13 or an hour 25 is refused here.
    if (!Date.isValid() || !Time.isValid())
        return QDateTime();
    return QDateTime(Date, Time);
}
