/*
 * Answers HTTP reads, inserts and updates on club tables with SQL built from the entity schema. A
 * set is registered once with its entity class; each request then goes through Serve, which picks
 * a branch by method and key. Reads turn rows into JSON with RowToJson, writes turn the body into
 * pairs of column and stored value with BodyValues, and TColumnValues converts in both directions.
 * Table and column names come from the schema and are quoted, while keys and body values are bound
 * as parameters.
 */
#include "testserver/TClubEntitySets.h"

#include "core/clubserver/TEntitySchema.h"
#include "core/settings/BuildProfile.h"
#include "testserver/EServiceFault.h"
#include "testserver/TColumnValues.h"
#include "testserver/TEntityFilter.h"
#include "testserver/TServiceCall.h"
#include "testserver/TSql.h"
#include "testserver/TTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlRecord>

namespace {

// Raises a plain Exception rather than a service fault because it runs while sets are registered,
// not while a request is answered.
const TEntityClass &ClassOf(const QString &aClassName)
{
    const TEntityClass *c = TEntitySchema::Find(aClassName, TBuildProfile::Full);
    if (!c)
        throw Exception(QStringLiteral("Unknown entity class %1").arg(aClassName));
    return *c;
}

// The relative path under which Serve streams the blob, for example Set(12)/Photo for key 12 and
// property Photo; both sides must keep the same shape.
QString Proxy(const TEntityClass &aClass, const QVariant &aKey, const TEntityColumn &aColumn)
{
    return aClass.EntitySet() + QLatin1Char('(') + aKey.toString() + QStringLiteral(")/") + aColumn.Property;
}

// Whole numbers pass, with blanks around them dropped: " 42 " becomes 42, while "4x" leaves ok
// false and raises the 400 before any SQL runs.
QVariant KeyFromText(const QString &aText)
{
    bool ok = false;
    const qlonglong n = aText.trimmed().toLongLong(&ok);
    if (!ok)
        throw EServiceFault(400, QStringLiteral("InvalidKey"),
                            QStringLiteral("Invalid key \"%1\"").arg(aText));
    return n;
}

// A case that breaks out of the switch ends in the shared 400 at the bottom, as a string sent for
// a number column does. JSON null skips the type tests and becomes NULL.
QVariant FromJson(const TEntityColumn &aColumn, const QJsonValue &aValue)
{
    if (aValue.isNull() || aValue.isUndefined())
        return {};
    switch (aColumn.Type) {
    case TEntityType::Integer:
        if (!aValue.isDouble())
            break;
        return aValue.toInteger();
    case TEntityType::Double:
        if (!aValue.isDouble())
            break;
        return aValue.toDouble();
    case TEntityType::Boolean:
        if (!aValue.isBool())
            break;
        return aValue.toBool();
    case TEntityType::Blob:
        if (!aValue.isString())
            break;
        return QByteArray::fromBase64(aValue.toString().toLatin1());
    // Needs no isString test: toString gives an empty text for other JSON kinds, and ParseDateTime
    // does not accept that.
    case TEntityType::DateTime: {
        const QDateTime d = TColumnValues::ParseDateTime(aValue.toString());
        if (!d.isValid())
            break;
        return TColumnValues::FormatDateTime(d);
    }
    case TEntityType::Text:
        if (!aValue.isString())
            break;
        return aValue.toString();
    }
    throw EServiceFault(400, QStringLiteral("InvalidValue"),
                        QStringLiteral("Invalid value for \"%1\"").arg(aColumn.Property));
}

// The members of a body that name columns, as (column, stored value); "$id", "@xdata.*"
// annotations and unknown members are ignored.
QList<QPair<const TEntityColumn *, QVariant>> BodyValues(const TEntityClass &aClass, const QByteArray &aBody)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aBody, &error);
    // An array is a valid JSON document too, hence the separate object test.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EServiceFault(400, QStringLiteral("InvalidBody"),
                            QStringLiteral("The body is not a JSON object"));
    QList<QPair<const TEntityColumn *, QVariant>> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // RowToJson writes blob links as members with an @, so an object that was read can be sent
        // back without its links being taken for columns.
        if (it.key().contains(QLatin1Char('@')) || it.key().startsWith(QLatin1Char('$')))
            continue;
        const TEntityColumn *c = aClass.Column(it.key());
        // FromJson checks the JSON kind, then ToStored gives the form to bind: true for a Boolean
        // column becomes 1, the date 2024-03-05 becomes 2024-03-05T00:00:00.
        if (c)
            out.append({c, TColumnValues::ToStored(c->Type, FromJson(*c, it.value()))});
    }
    return out;
}

// Also used by Serve to read back an inserted row and to test that a row exists before an update.
QJsonObject GetOne(const QSqlDatabase &aDb, const TEntityClass &aClass, const QVariant &aKey)
{
    QSqlQuery q = TSql::Exec(aDb,
                             QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                                 .arg(TSql::Quote(aClass.Table()), TSql::Quote(aClass.Key())),
                             {aKey});
    if (!q.next())
        throw EServiceFault(404, QStringLiteral("NotFound"),
                            QStringLiteral("%1(%2) not found").arg(aClass.EntitySet(), aKey.toString()));
    return TClubEntitySets::RowToJson(aClass, q);
}

} // namespace

// The query must already stand on a row, since nothing here calls next.
QJsonObject TClubEntitySets::RowToJson(const TEntityClass &aClass, const QSqlQuery &aQuery)
{
    QJsonObject o;
    const QSqlRecord record = aQuery.record();
    const QVariant key = aQuery.value(aClass.Key());
    for (const TEntityColumn &c : aClass.Columns()) {
        // A column the result lacks is treated as NULL instead of failing.
        const int i = record.indexOf(c.Name);
        const QVariant v = i < 0 ? QVariant() : TColumnValues::FromStored(c.Type, aQuery.value(i));
        // Blob bytes are not put into the row. A filled blob gives a link, an empty one no member
        // at all, whereas other columns are sent as JSON null when they are NULL.
        if (c.Type == TEntityType::Blob) {
            if (!v.isNull())
                o.insert(c.Property + QStringLiteral("@xdata.proxy"), Proxy(aClass, key, c));
            continue;
        }
        // Dates go out to the second: a stored 10:15:30.250 is sent as 10:15:30.
        if (v.isNull())
            o.insert(c.Property, QJsonValue::Null);
        else if (c.Type == TEntityType::DateTime)
            o.insert(c.Property, v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        else
            o.insert(c.Property, QJsonValue::fromVariant(v));
    }
    return o;
}

// aWhere and aOrderBy are placed in the statement as they are, so they must be finished SQL;
// aBinds holds one value for each question mark in aWhere, in the same order.
QJsonArray TClubEntitySets::List(const QSqlDatabase &aDb, const TEntityClass &aClass, const QString &aWhere,
                                 const QVariantList &aBinds, const QString &aOrderBy)
{
    QString sql = QStringLiteral("SELECT * FROM ") + TSql::Quote(aClass.Table());
    if (!aWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + aWhere;
    // Without a requested order the key decides, so that repeated reads list the rows in the same
    // sequence.
    sql += QStringLiteral(" ORDER BY ") + (aOrderBy.isEmpty() ? TSql::Quote(aClass.Key()) : aOrderBy);
    QSqlQuery q = TSql::Exec(aDb, sql, aBinds);
    QJsonArray out;
    while (q.next())
        out.append(RowToJson(aClass, q));
    return out;
}

void TClubEntitySets::Register(TTestServer &aServer)
{
    for (const QString &name :
         {QStringLiteral("TSettings"), QStringLiteral("TMembers"), QStringLiteral("TCalendar")})
        RegisterSet(aServer, QStringLiteral("vrk/apimt"), name);
}

void TClubEntitySets::RegisterSet(TTestServer &aServer, const QString &aEndpoint, const QString &aClassName)
{
    const TEntityClass &cls = ClassOf(aClassName);
    // The handler keeps a reference to the class, not a copy, so the schema's object must live as
    // long as the server can call it.
    aServer.Operations().AddEntitySet(aEndpoint, cls.EntitySet(), TAccess::TokenAndTenant,
                                      [&cls](TServiceCall &aCall) { return Serve(aCall, cls); });
}

// The branches test method and key together; a request that fits none, such as POST with a key or
// PUT without one, falls through to the 405 at the end.
TServerReply TClubEntitySets::Serve(TServiceCall &aCall, const TEntityClass &aClass)
{
    const QString method = aCall.Request().Method;
    QSqlDatabase db = aCall.Tenant();
    const bool hasKey = !aCall.EntityKey().isEmpty();
    if (method == QLatin1String("GET") && !hasKey) {
        QVariantList binds;
        const QString filter = aCall.Request().QueryValue(QStringLiteral("$filter"));
        // Must run before List, which needs both the clause and the values for its question marks.
        const QString where = filter.isEmpty() ? QString() : TEntityFilter::Where(aClass, filter, binds);
        const QString order =
            TEntityFilter::OrderBy(aClass, aCall.Request().QueryValue(QStringLiteral("$orderby")));
        return TServerReply::Object(
            QJsonObject{{QStringLiteral("value"), List(db, aClass, where, binds, order)}});
    }
    if (method == QLatin1String("GET")) {
        const QVariant key = KeyFromText(aCall.EntityKey());
        if (aCall.PathArguments().size() == 1) {
            const TEntityColumn *c = aClass.Column(aCall.PathArguments().first());
            // Just blob columns can be fetched this way; naming a text column gives the same 404
            // as an unknown name.
            if (!c || c->Type != TEntityType::Blob)
                throw EServiceFault(404, QStringLiteral("NotFound"), QStringLiteral("No such blob"));
            const QVariant blob = TSql::Scalar(
                db,
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(TSql::Quote(c->Name), TSql::Quote(aClass.Table()), TSql::Quote(aClass.Key())),
                {key});
            return TServerReply::Stream(blob.toByteArray(), QByteArrayLiteral("application/octet-stream"));
        }
        return TServerReply::Object(GetOne(db, aClass, key));
    }
    if (method == QLatin1String("POST") && !hasKey) {
        const auto values = BodyValues(aClass, aCall.Request().Body);
        QStringList names, marks;
        QVariantList binds;
        // The three lists grow together, so the n-th name, mark and bound value belong to the same
        // column. Columns marked bNoInsert are dropped silently, not refused.
        for (const auto &v : values) {
            if (v.first->bNoInsert)
                continue;
            names.append(TSql::Quote(v.first->Name));
            marks.append(QStringLiteral("?"));
            binds.append(v.second);
        }
        QSqlQuery q = TSql::Exec(db,
                                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(TSql::Quote(aClass.Table()), names.join(QStringLiteral(", ")),
                                          marks.join(QStringLiteral(", "))),
                                 binds);
        // SQLite reports the row id here, so the read-back relies on the table's key being that
        // id. Reading the row again lets the answer show values the database filled in.
        const QVariant key = q.lastInsertId();
        return TServerReply::Object(GetOne(db, aClass, key), 201);
    }
    if (method == QLatin1String("PUT") && hasKey) {
        const QVariant key = KeyFromText(aCall.EntityKey());
        // Comes before the body is parsed, so an unknown key gives 404 even with a bad body. The
        // UPDATE itself would not fail when it matches no row.
        GetOne(db, aClass, key); // 404 for an unknown row
        QStringList sets;
        QVariantList binds;
        for (const auto &v : BodyValues(aClass, aCall.Request().Body)) {
            // The key cannot be changed through the body. Columns the body does not name keep
            // their values.
            if (v.first->bKey || v.first->bNoUpdate)
                continue;
            sets.append(TSql::Quote(v.first->Name) + QStringLiteral(" = ?"));
            binds.append(v.second);
        }
        // With nothing left to set the statement would have an empty SET list, which is not valid
        // SQL; the request still succeeds with no content.
        if (!sets.isEmpty()) {
            // The key goes last because its question mark follows those of the SET list: two
            // columns give value, value, key.
            binds.append(key);
            TSql::Exec(db,
                       QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(TSql::Quote(aClass.Table()), sets.join(QStringLiteral(", ")),
                                TSql::Quote(aClass.Key())),
                       binds);
        }
        return TServerReply::NoContent();
    }
    throw EServiceFault(405, QStringLiteral("MethodNotAllowed"),
                        QStringLiteral("%1 does not accept %2 here").arg(aClass.EntitySet(), method));
}
