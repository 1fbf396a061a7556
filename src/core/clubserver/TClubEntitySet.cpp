/*
 * Ties one entity class of the schema to the REST entity set client: rows are turned into JSON on
 * the way out and back into typed rows on the way in, with the class fixed at construction.
 */
#include "core/clubserver/TClubEntitySet.h"

#include "core/clubserver/TEntitySchema.h"
#include "platform/Exception.h"

// FClass points into the schema's static list, so nothing here owns or frees it.
TClubEntitySet::TClubEntitySet(TRestClient &aClient, const QString &aClassName)
    : FSet(aClient)
    , FClass(&TEntitySchema::Require(aClassName))
{
    if (!FClass->IsEntity())
        throw Exception(
            QStringLiteral("%1 n'est pas une table de la base de données du club.").arg(aClassName));
}

QList<TEntityRow> TClubEntitySet::List(const QString &aFilter, const QString &aOrderBy)
{
    return TEntityRow::ListFromJson(*FClass, FSet.List(FClass->EntitySet(), aFilter, aOrderBy));
}

TEntityRow TClubEntitySet::Get(const QVariant &aKey)
{
    return TEntityRow::FromJson(*FClass, FSet.Get(FClass->EntitySet(), aKey));
}

TEntityRow TClubEntitySet::Create(const TEntityRow &aRow)
{
    return TEntityRow::FromJson(*FClass, FSet.Create(FClass->EntitySet(), aRow.ToJson(true)));
}

void TClubEntitySet::Update(const TEntityRow &aRow)
{
    // Checked before sending, since the key is what addresses the row; Create() has no such check.
    if (aRow.Key().isNull())
        throw Exception(QStringLiteral("Une ligne %1 sans sa clé ne peut pas être mise à jour.")
                            .arg(FClass->ClassName()));
    FSet.Update(FClass->EntitySet(), aRow.Key(), aRow.ToJson());
}

QByteArray TClubEntitySet::LoadBlob(TEntityRow &aRow, const QString &aName)
{
    // A loaded blob is answered from the row without a request.
    if (aRow.IsBlobLoaded(aName))
        return aRow.Value(aName).toByteArray();
    const QByteArray Data = FSet.GetBlob(aRow.BlobProxy(aName));
    aRow.SetValue(aName, Data);
    return Data;
}
