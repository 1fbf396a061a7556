/*
 * Gives typed access to one column without holding its value: each read asks the owning table for
 * the stored value and converts it through TFieldValue, and each write hands a QVariant to the
 * table's SetFieldValue. The table pointer is not owned and is used without a test, so a field
 * must not be used after its table is gone.
 */
#include "platform/memtable/TField.h"

#include "platform/memtable/TFieldValue.h"
#include "platform/memtable/TMemTable.h"

TField::TField(TMemTable *aDataSet, const TFieldDef &aDef)
    : FDataSet(aDataSet)
    , FDef(aDef)
{
}

bool TField::IsNull() const
{
    return !FDataSet->FieldValue(*this).isValid();
}

QVariant TField::AsVariant() const
{
    // Stored date-times are labelled UTC; External hands them out as local time with the same
    // clock reading. OldValue does the same.
    return TFieldValue::External(FDataSet->FieldValue(*this));
}

QString TField::AsString() const
{
    return TFieldValue::ToText(FDef.DataType, FDataSet->FieldValue(*this));
}

int TField::AsInteger() const
{
    return int(TFieldValue::ToLargeInt(FDataSet->FieldValue(*this)));
}

qint64 TField::AsLargeInt() const
{
    return TFieldValue::ToLargeInt(FDataSet->FieldValue(*this));
}

double TField::AsFloat() const
{
    return TFieldValue::ToFloat(FDataSet->FieldValue(*this));
}

double TField::AsCurrency() const
{
    // Same conversion as AsFloat: the rounding to four decimals is done by TFieldValue::Coerce,
    // not on reading.
    return TFieldValue::ToFloat(FDataSet->FieldValue(*this));
}

bool TField::AsBoolean() const
{
    return TFieldValue::ToBoolean(FDataSet->FieldValue(*this));
}

QDateTime TField::AsDateTime() const
{
    return TFieldValue::ToDateTime(FDataSet->FieldValue(*this));
}

QVariant TField::OldValue() const
{
    return TFieldValue::External(FDataSet->FieldOldValue(*this));
}

void TField::SetAsVariant(const QVariant &aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsString(const QString &aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsInteger(int aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsLargeInt(qint64 aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsFloat(double aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsCurrency(double aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsBoolean(bool aValue)
{
    FDataSet->SetFieldValue(*this, aValue);
}

void TField::SetAsDateTime(const QDateTime &aValue)
{
    // A QVariant holding an invalid QDateTime is itself valid and would not count as NULL, so an
    // invalid date is passed as an empty QVariant, as Clear does.
    FDataSet->SetFieldValue(*this, aValue.isValid() ? QVariant(aValue) : QVariant());
}

void TField::Clear()
{
    FDataSet->SetFieldValue(*this, QVariant());
}
