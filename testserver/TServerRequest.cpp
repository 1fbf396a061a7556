#include "testserver/TServerRequest.h"

#include <QHttpServerRequest>
#include <QMetaEnum>

std::optional<QByteArray> TServerRequest::FindHeader(const QList<QPair<QByteArray, QByteArray>> &aHeaders,
                                                     const QByteArray &aName)
{
    for (const auto &h : aHeaders)
        if (h.first.compare(aName, Qt::CaseInsensitive) == 0)
            return h.second;
    return std::nullopt;
}

QByteArray TServerRequest::Header(const QByteArray &aName) const
{
    return FindHeader(Headers, aName).value_or(QByteArray());
}

bool TServerRequest::HasHeader(const QByteArray &aName) const
{
    return FindHeader(Headers, aName).has_value();
}

QString TServerRequest::QueryValue(const QString &aName) const
{
    return Query.queryItemValue(aName, QUrl::FullyDecoded);
}

TServerRequest TServerRequest::FromHttp(const QHttpServerRequest &aRequest)
{
    TServerRequest r;
    const auto methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    r.Method = QString::fromLatin1(methods.valueToKey(int(aRequest.method()))).toUpper();
    const QUrl url = aRequest.url();
    r.Path = url.path(QUrl::FullyDecoded);
    while (r.Path.startsWith(QLatin1Char('/')))
        r.Path.remove(0, 1);
    r.Segments = r.Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Keep the query encoded until each item is read, so "%26" and "%3D" inside a value
    // do not split it. The programs send a "+" of a value as "%2B"; a bare "+" is a space
    // written by a form encoder (curl --data-urlencode, browsers).
    QString query = url.query(QUrl::FullyEncoded);
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    r.Query = QUrlQuery(query);
    r.Headers = aRequest.headers();
    r.Body = aRequest.body();
    return r;
}
