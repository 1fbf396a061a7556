#pragma once

#include "core/entities/TEntityRow.h"
#include "platform/rest/TEntitySetClient.h"

#include <QList>
#include <QString>

class TRestClient;

// The entity set of one club entity class on the "/apimt" endpoint, on typed rows:
// list (with "$filter"/"$orderby"), get by key, create, update.
class TClubEntitySet
{
public:
    // aClassName: "TMembers", "TSettings", …; raises Exception when unknown in this build.
    TClubEntitySet(TRestClient &aClient, const QString &aClassName);

    const TEntityClass &Class() const { return *FClass; }

    // Build aFilter with TEntityQuery (e.g. TEntityQuery::Equals("Actif", 1)).
    QList<TEntityRow> List(const QString &aFilter = QString(), const QString &aOrderBy = QString());
    TEntityRow Get(const QVariant &aKey);
    // Keys the database produces are left out of the request; the stored row comes back.
    TEntityRow Create(const TEntityRow &aRow);
    // PUT of the row at its key; blobs that were never loaded are not sent.
    void Update(const TEntityRow &aRow);
    // Fetches a blob announced as not loaded, stores it in the row and returns it.
    QByteArray LoadBlob(TEntityRow &aRow, const QString &aName);

private:
    TEntitySetClient FSet;
    const TEntityClass *FClass;
};
