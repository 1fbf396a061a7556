#include "platform/rest/TRestClient.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <memory>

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

// Our own wording per failure: Qt's error strings are English and repeat the full
// address, query string included, which may carry request data.
QString Cause(QNetworkReply::NetworkError aError)
{
    switch (aError) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("la connexion a été refusée");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("le serveur a fermé la connexion");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("le serveur est introuvable");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("la connexion sécurisée a échoué");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("le réseau n'est pas disponible");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("le serveur mandataire a échoué");
    default:
        return QStringLiteral("le transfert a échoué (erreur réseau %1)").arg(int(aError));
    }
}

// The certificate is signed by no authority this client trusts (rather than expired, for
// another host, revoked...).
bool IsUnknownIssuer(const QSslError &aError)
{
    switch (aError.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

// Why the server's certificate was refused, in our words for the same reason.
QString CertificateProblem(const QSslError &aError)
{
    if (IsUnknownIssuer(aError))
        return QStringLiteral("le certificat du serveur n'est signé par aucune autorité reconnue");
    switch (aError.error()) {
    case QSslError::CertificateExpired:
        return QStringLiteral("le certificat du serveur est expiré");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("le certificat du serveur n'est pas encore valide");
    case QSslError::HostNameMismatch:
        return QStringLiteral("le certificat ne porte pas le nom du serveur");
    case QSslError::CertificateRevoked:
        return QStringLiteral("le certificat du serveur est révoqué");
    default:
        return QStringLiteral("le certificat du serveur est refusé (erreur %1)").arg(int(aError.error()));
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

// One request on the wire, waited for in a local event loop (user input excluded).
struct TExchange
{
    std::unique_ptr<QNetworkReply> Reply;
    bool bTimedOut = false;
    // Kept for the message only: certificate errors are never ignored.
    QStringList TlsProblems;
    // Every refusal was about who signed the certificate: more trusted authorities may help.
    bool bOnlyUnknownIssuer = true;
};

TExchange Run(QNetworkAccessManager &aManager, const QNetworkRequest &aRequest, const TRestRequest &aRest,
              qint64 aTimeoutMs)
{
    TExchange Exchange;
    const bool bHasBody = aRest.Verb != THttpVerb::Get && aRest.Verb != THttpVerb::Delete;
    Exchange.Reply.reset(bHasBody ? aManager.sendCustomRequest(aRequest, VerbName(aRest.Verb), aRest.Body)
                                  : aManager.sendCustomRequest(aRequest, VerbName(aRest.Verb)));
    QNetworkReply *Reply = Exchange.Reply.get();

    QEventLoop Loop;
    QTimer Deadline;
    Deadline.setSingleShot(true);
    QObject::connect(&Deadline, &QTimer::timeout, &Loop, [&] {
        Exchange.bTimedOut = true;
        Reply->abort();
    });
    QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    QObject::connect(Reply, &QNetworkReply::sslErrors, &Loop, [&](const QList<QSslError> &aErrors) {
        for (const QSslError &Each : aErrors) {
            const QString Problem = CertificateProblem(Each);
            if (!Exchange.TlsProblems.contains(Problem))
                Exchange.TlsProblems.append(Problem);
            if (!IsUnknownIssuer(Each))
                Exchange.bOnlyUnknownIssuer = false;
        }
    });
    Deadline.start(int(aTimeoutMs));
    if (!Reply->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    Deadline.stop();
    return Exchange;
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
                QStringLiteral("Le fichier des certificats de confiance %1 ne peut pas être lu.")
                    .arg(CaFile));
        // Listing certificates turns off the system store's on-demand loading. Reading
        // the whole store takes a noticeable part of a program's start, and the club's
        // servers are signed by the deployment's authority: it is trusted alone until a
        // server it does not vouch for adds the system authorities (see Send).
        Tls.setCaCertificates(Extra);
    }
    FTls = Tls;
    FCaFile = CaFile;
    FTlsReady = true;
    FSystemAdded = false;
    return FTls;
}

bool TRestClient::AddSystemAuthorities()
{
    if (FCaFile.isEmpty() || FSystemAdded)
        return false;
    // Read once per process.
    static const QList<QSslCertificate> System = QSslConfiguration::systemCaCertificates();
    FTls.setCaCertificates(System + FTls.caCertificates());
    FSystemAdded = true;
    return true;
}

TRestReply TRestClient::Send(const TRestRequest &aRequest)
{
    if (FBaseUrl.isEmpty())
        throw ETransportError(QStringLiteral("Aucune adresse de serveur n'est définie."));
    const QUrl Url = UrlFor(aRequest);
    if (!Url.isValid() || Url.scheme() != QLatin1String("https"))
        throw ETransportError(
            QStringLiteral("L'adresse du serveur %1 n'est pas une adresse https valide.").arg(Where(Url)));

    QNetworkRequest Request(Url);
    Request.setSslConfiguration(TlsConfiguration());
    // A redirect to another host would carry the tenant and the bearer token there.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    Request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (!aRequest.ContentType.isEmpty())
        Request.setHeader(QNetworkRequest::ContentTypeHeader, aRequest.ContentType);
    for (const auto &Hook : FHooks)
        Hook.second(Request);

    // The timeout bounds the whole request, not the silence between two packets: a
    // server that trickles its answer must not hold a window for ever.
    const int Timeout = TimeoutMs();
    QElapsedTimer Clock;
    Clock.start();
    TExchange Exchange = Run(*FManager, Request, aRequest, Timeout);
    // Refused in the handshake, so nothing was sent: the request goes again once the
    // system authorities are trusted beside the deployment's.
    if (Exchange.Reply->error() == QNetworkReply::SslHandshakeFailedError &&
        !Exchange.TlsProblems.isEmpty() && Exchange.bOnlyUnknownIssuer && AddSystemAuthorities()) {
        Request.setSslConfiguration(FTls);
        Exchange = Run(*FManager, Request, aRequest, std::max<qint64>(1, Timeout - Clock.elapsed()));
    }
    QNetworkReply *Reply = Exchange.Reply.get();
    const QStringList &TlsProblems = Exchange.TlsProblems;

    const QString Target = Where(Url);
    if (Exchange.bTimedOut)
        throw ETransportError(QStringLiteral("Aucune réponse du serveur %1 en %2 s.")
                                  .arg(Target, QLocale(QLocale::French).toString(Timeout / 1000.0, 'g', 3)));

    const QVariant StatusAttribute = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!StatusAttribute.isValid()) {
        QString Reason = Cause(Reply->error());
        if (!TlsProblems.isEmpty())
            Reason += QStringLiteral(" (") + TlsProblems.join(QStringLiteral(" ; ")) + QLatin1Char(')');
        throw ETransportError(
            QStringLiteral("Impossible de joindre le serveur %1 : %2.").arg(Target, Reason));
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
        throw ETransportError(QStringLiteral("La réponse du serveur %1 a été interrompue : %2.")
                                  .arg(Target, Cause(Reply->error())));
    return Answer;
}
