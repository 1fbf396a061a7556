#include "platform/rest/TRestClient.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <QTimer>

namespace {

QByteArray VerbName(THttpVerb aVerb)
{
    switch (aVerb) {
    case THttpVerb::Get:
        return QByteArrayLiteral("GET");
    case THttpVerb::Post:
        return QByteArrayLiteral("POST");
    case THttpVerb::Put:
        return QByteArrayLiteral("PUT");
    case THttpVerb::Delete:
        return QByteArrayLiteral("DELETE");
    }
    return QByteArrayLiteral("GET");
}

// Our own wording per failure: Qt's error strings repeat the full address, query
// string included, which may carry request data.
QString Cause(QNetworkReply::NetworkError aError)
{
    switch (aError) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the host was not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the secure connection failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("the network is not available");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("the proxy failed");
    default:
        return QStringLiteral("the transfer failed (network error %1)").arg(int(aError));
    }
}

// Reads the server's {"error":{"code":…,"message":…}}; anything else gives nothing.
void ReadServerError(const QByteArray &aBody, QString &aCode, QString &aMessage)
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(aBody, &Error);
    if (Error.error != QJsonParseError::NoError || !Document.isObject())
        return;
    const QJsonValue Inner = Document.object().value(QStringLiteral("error"));
    if (!Inner.isObject())
        return;
    aCode = Inner.toObject().value(QStringLiteral("code")).toString();
    aMessage = Inner.toObject().value(QStringLiteral("message")).toString();
}

} // namespace

TRestClient::TRestClient(const QString &aBaseUrl, const QString &aModel)
    : FModel(aModel)
    , FManager(std::make_unique<QNetworkAccessManager>())
{
    SetBaseUrl(aBaseUrl);
}

TRestClient::~TRestClient() = default;

void TRestClient::SetBaseUrl(const QString &aBaseUrl)
{
    FBaseUrl = aBaseUrl;
}

int TRestClient::AddBeforeSend(TBeforeSend aHook)
{
    const int Handle = FNextHandle++;
    FHooks.append({Handle, std::move(aHook)});
    return Handle;
}

void TRestClient::RemoveBeforeSend(int aHandle)
{
    FHooks.removeIf([aHandle](const QPair<int, TBeforeSend> &aEntry) { return aEntry.first == aHandle; });
}

void TRestClient::ClearBeforeSend()
{
    FHooks.clear();
}

int TRestClient::TimeoutMs() const
{
    if (FTimeoutMs > 0)
        return FTimeoutMs;
    const int Deployed = TDeployment::Values().RequestTimeoutMs;
    return Deployed > 0 ? Deployed : 30000;
}

QString TRestClient::EncodeSegment(const QString &aText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(aText));
}

QUrl TRestClient::UrlFor(const TRestRequest &aRequest) const
{
    QString Text = FBaseUrl;
    if (!Text.endsWith(QLatin1Char('/')))
        Text += QLatin1Char('/');
    Text += aRequest.Path;
    if (!aRequest.Query.isEmpty()) {
        QString Query;
        for (const auto &Item : aRequest.Query) {
            if (!Query.isEmpty())
                Query += QLatin1Char('&');
            // "$" stays readable in names ("$filter", "$orderby"), as entity-set servers expect.
            Query += QString::fromLatin1(QUrl::toPercentEncoding(Item.first, QByteArrayLiteral("$"))) +
                     QLatin1Char('=') + EncodeSegment(Item.second);
        }
        Text += QLatin1Char('?') + Query;
    }
    return QUrl::fromEncoded(Text.toLatin1(), QUrl::StrictMode);
}

QString TRestClient::Where(const QUrl &aUrl) const
{
    // Host and path only: the query string may hold request data.
    return aUrl.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QSslConfiguration TRestClient::TlsConfiguration()
{
    const QString CaFile = TDeployment::Values().CAFile;
    if (FTlsReady && CaFile == FCaFile)
        return FTls;
    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!CaFile.isEmpty()) {
        const QList<QSslCertificate> Extra = QSslCertificate::fromPath(CaFile, QSsl::Pem);
        if (Extra.isEmpty())
            throw ETransportError(
                QStringLiteral("The trusted certificate file %1 could not be read.").arg(CaFile));
        // Adding certificates turns off the system store's on-demand loading, so the
        // system authorities are listed explicitly beside the extra one.
        // The system store is read once per process: it takes a noticeable time.
        static const QList<QSslCertificate> System = QSslConfiguration::systemCaCertificates();
        Tls.setCaCertificates(System + Extra);
    }
    FTls = Tls;
    FCaFile = CaFile;
    FTlsReady = true;
    return FTls;
}

TRestReply TRestClient::Send(const TRestRequest &aRequest)
{
    if (FBaseUrl.isEmpty())
        throw ETransportError(QStringLiteral("No server address is set."));
    const QUrl Url = UrlFor(aRequest);
    if (!Url.isValid() || Url.scheme() != QLatin1String("https"))
        throw ETransportError(
            QStringLiteral("The server address %1 is not a valid https address.").arg(Where(Url)));

    QNetworkRequest Request(Url);
    Request.setSslConfiguration(TlsConfiguration());
    // A redirect to another host would carry the tenant and the bearer token there.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    Request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (!aRequest.ContentType.isEmpty())
        Request.setHeader(QNetworkRequest::ContentTypeHeader, aRequest.ContentType);
    for (const auto &Hook : FHooks)
        Hook.second(Request);

    const bool bHasBody = aRequest.Verb != THttpVerb::Get && aRequest.Verb != THttpVerb::Delete;
    QNetworkReply *Reply = bHasBody
                               ? FManager->sendCustomRequest(Request, VerbName(aRequest.Verb), aRequest.Body)
                               : FManager->sendCustomRequest(Request, VerbName(aRequest.Verb));
    std::unique_ptr<QNetworkReply> Guard(Reply);

    QEventLoop Loop;
    QTimer Silence;
    Silence.setSingleShot(true);
    bool bTimedOut = false;
    QObject::connect(&Silence, &QTimer::timeout, &Loop, [&] {
        bTimedOut = true;
        Reply->abort();
    });
    // The timeout counts silence, not the whole transfer: a large dataset that keeps
    // arriving is not cut off.
    const int Timeout = TimeoutMs();
    QObject::connect(Reply, &QNetworkReply::downloadProgress, &Silence, [&] { Silence.start(Timeout); });
    QObject::connect(Reply, &QNetworkReply::uploadProgress, &Silence, [&] { Silence.start(Timeout); });
    QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    // Kept for the message only: certificate errors are never ignored.
    QStringList TlsProblems;
    QObject::connect(Reply, &QNetworkReply::sslErrors, &Loop, [&](const QList<QSslError> &aErrors) {
        for (const QSslError &Each : aErrors)
            TlsProblems.append(Each.errorString());
    });
    Silence.start(Timeout);
    if (!Reply->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    Silence.stop();

    const QString Target = Where(Url);
    if (bTimedOut)
        throw ETransportError(
            QStringLiteral("No answer from %1 within %2 s.").arg(Target).arg(Timeout / 1000.0, 0, 'g', 3));

    const QVariant StatusAttribute = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!StatusAttribute.isValid()) {
        QString Reason = Cause(Reply->error());
        if (!TlsProblems.isEmpty())
            Reason += QStringLiteral(" (") + TlsProblems.join(QStringLiteral("; ")) + QLatin1Char(')');
        throw ETransportError(QStringLiteral("Could not reach %1: %2.").arg(Target, Reason));
    }

    TRestReply Answer;
    Answer.Status = StatusAttribute.toInt();
    Answer.Body = Reply->readAll();
    Answer.ContentType = Reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (Answer.Status < 200 || Answer.Status > 299) {
        QString Code;
        QString Message;
        ReadServerError(Answer.Body, Code, Message);
        throw EServerError(Answer.Status, Code, Message);
    }
    if (Reply->error() != QNetworkReply::NoError)
        throw ETransportError(
            QStringLiteral("The answer of %1 was cut off: %2.").arg(Target, Cause(Reply->error())));
    return Answer;
}
