/*
 * Gives a handler typed access to one request. Path arguments, entity key, parameters and token
 * holder are set first; the handler then reads parameters by name through converters that all
 * start at Required and raise a 400 fault on bad input. The call keeps references to the server,
 * the request and the log entry, so these must outlive it.
 */
#include "testserver/TServiceCall.h"

#include "testserver/EServiceFault.h"
#include "testserver/TRequestLog.h"
#include "testserver/TTestServer.h"

TServiceCall::TServiceCall(TTestServer &aServer, const TServerRequest &aRequest, TLoggedRequest &aLog)
    : FServer(aServer)
    , FRequest(aRequest)
    , FLog(aLog)
{
}

void TServiceCall::SetPathArguments(const QStringList &aArguments)
{
    FPathArguments = aArguments;
}

void TServiceCall::SetParameters(const QVariantMap &aParameters)
{
    FParameters = aParameters;
}

bool TServiceCall::Has(const QString &aName) const
{
    // Also true for a parameter sent as null, since only the name is looked up.
    return FParameters.contains(aName);
}

QVariant TServiceCall::Required(const QString &aName) const
{
    const auto it = FParameters.constFind(aName);
    if (it == FParameters.cend())
        throw EServiceFault(400, QStringLiteral("MissingParameter"),
                            QStringLiteral("Missing parameter \"%1\"").arg(aName));
    return *it;
}

QString TServiceCall::Text(const QString &aName) const
{
    const QVariant v = Required(aName);
    // A null is present, so Required lets it through. It reads as an empty text here, while
    // Integer, Double and Boolean refuse it.
    if (v.isNull())
        return {};
    if (v.typeId() != QMetaType::QString)
        throw EServiceFault(400, QStringLiteral("InvalidParameter"),
                            QStringLiteral("Parameter \"%1\" is not a text").arg(aName));
    return v.toString();
}

int TServiceCall::Integer(const QString &aName) const
{
    const QVariant v = Required(aName);
    bool ok = false;
    int n = 0;
    // Query string values are text, so text is converted as well: " 42 " gives 42.
    if (v.typeId() == QMetaType::QString) {
        n = v.toString().trimmed().toInt(&ok);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
               v.typeId() == QMetaType::LongLong) {
        const double d = v.toDouble();
        // The trip through qint64 drops a fraction, so 3.0 still equals itself and passes, while
        // 3.5 becomes 3 and fails. The bounds refuse 2147483648, one above INT_MAX.
        ok = d == double(qint64(d)) && d >= double(INT_MIN) && d <= double(INT_MAX);
        n = int(d);
    }
    if (!ok)
        throw EServiceFault(400, QStringLiteral("InvalidParameter"),
                            QStringLiteral("Parameter \"%1\" is not an integer").arg(aName));
    return n;
}

double TServiceCall::Double(const QString &aName) const
{
    const QVariant v = Required(aName);
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
             v.typeId() == QMetaType::LongLong)
        d = v.toDouble(&ok);
    if (!ok)
        throw EServiceFault(400, QStringLiteral("InvalidParameter"),
                            QStringLiteral("Parameter \"%1\" is not a number").arg(aName));
    return d;
}

bool TServiceCall::Boolean(const QString &aName) const
{
    const QVariant v = Required(aName);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        // Just "true" and "false" count, in any letter case; "1" and "yes" end in the fault below.
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    throw EServiceFault(400, QStringLiteral("InvalidParameter"),
                        QStringLiteral("Parameter \"%1\" is not a boolean").arg(aName));
}

QString TServiceCall::TenantName() const
{
    return QString::fromUtf8(FRequest.Header("database-name"));
}

QSqlDatabase TServiceCall::Tenant() const
{
    // A missing header gives an empty name, which the store refuses with 400 before it looks for a
    // file.
    return FServer.Tenants().Tenant(TenantName());
}
