#pragma once

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

class TEntityClass;
class TServiceCall;
class TTestServer;
struct TServerReply;

// The club tables served as entity sets on "/apimt": GET Set?$filter=…&$orderby=…,
// GET Set(key), GET Set(key)/BlobColumn, POST Set, PUT Set(key). Members are the property
// names, dates "YYYY-MM-DDTHH:NN:SS", blobs announced as "Name@xdata.proxy".
class TClubEntitySets
{
public:
    static void Register(TTestServer &aServer);
    // Serves one entity class as a set.
    static void RegisterSet(TTestServer &aServer, const QString &aEndpoint, const QString &aClassName);

    // The current row of a "SELECT *" query on the class's table as its JSON object.
    static QJsonObject RowToJson(const TEntityClass &aClass, const QSqlQuery &aQuery);
    // Every row of "SELECT * FROM table [WHERE aWhere] [ORDER BY aOrderBy]" as JSON objects.
    static QJsonArray List(const QSqlDatabase &aDb, const TEntityClass &aClass, const QString &aWhere,
                           const QVariantList &aBinds, const QString &aOrderBy);

private:
    static TServerReply Serve(TServiceCall &aCall, const TEntityClass &aClass);
};
