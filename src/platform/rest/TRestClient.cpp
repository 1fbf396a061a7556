#include "platform/rest/TRestClient.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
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

// The body of a request that may change the server, readable once. Qt's HTTP layer sends
// a request again by itself when its connection closes before the answer, POST included;
// it must rewind the body to do so, and this one refuses: the reply then ends with
// ContentReSendError instead of the server carrying the request out a second time.
class TOnceBody : public QIODevice
{
public:
    explicit TOnceBody(const QByteArray &aBody)
        : FBody(aBody)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return (FBody.size() - FRead) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *aData, qint64 aMaxSize) override
    {
        const qint64 Count = std::min<qint64>(aMaxSize, FBody.size() - FRead);
        if (Count <= 0)
            return FRead >= FBody.size() ? -1 : 0;
        std::copy_n(FBody.constData() + FRead, Count, aData);
        FRead += Count;
        return Count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray FBody;
    qint64 FRead = 0;
};

// Failures that leave the request unsent: no connection was made, or it broke before the
// request was written (TLS is set up before anything is sent).
bool NothingWasSent(QNetworkReply::NetworkError aError)
{
    switch (aError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
        return true;
    default:
        return false;
    }
}

// A connection that broke under the request, as a kept-alive connection does when the server
// closes it while it is idle: another connection may carry the request.
bool ConnectionBroke(QNetworkReply::NetworkError aError)
{
    switch (aError) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// The server's "Date" header, in UTC. Every server writes the fixed form of RFC 7231 ("Sun,
// 06 Nov 1994 08:49:37 GMT"), read here by position: the locale's format parser costs a
// noticeable part of a scan's round trip. Other forms go to Qt's RFC 2822 reader.
QDateTime ServerDateOf(const QNetworkReply &aReply)
{
    const QByteArray Text = aReply.rawHeader(QByteArrayLiteral("Date")).trimmed();
    if (Text.isEmpty())
        return QDateTime();
    if (Text.size() == 29 && Text.endsWith(" GMT") && Text.at(3) == ',') {
        static const char Months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
        const auto Number = [&Text](int aAt, int aDigits) {
            int Value = 0;
            for (int i = aAt; i < aAt + aDigits; ++i) {
                const char Digit = Text.at(i);
                if (Digit < '0' || Digit > '9')
                    return -1;
                Value = Value * 10 + (Digit - '0');
            }
            return Value;
        };
        int Month = 0;
        for (int m = 0; m < 12 && Month == 0; ++m) {
            if (Text.mid(8, 3) == QByteArray::fromRawData(Months + 3 * m, 3))
                Month = m + 1;
        }
        const QDate Day(Number(12, 4), Month, Number(5, 2));
        const QTime Time(Number(17, 2), Number(20, 2), Number(23, 2));
        if (Month > 0 && Day.isValid() && Time.isValid() && Text.at(19) == ':' && Text.at(22) == ':')
            return QDateTime(Day, Time, Qt::UTC);
    }
    const QDateTime Date = QDateTime::fromString(QString::fromLatin1(Text), Qt::RFC2822Date);
    return Date.isValid() ? Date.toUTC() : QDateTime();
}

// One request on the wire, waited for in a local event loop (user input excluded).
struct TExchange
{
    // The body outlives the reply that reads it.
    std::unique_ptr<TOnceBody> Body;
    std::unique_ptr<QNetworkReply> Reply;
    bool bTimedOut = false;
    // Qt wrote the request on a connection: the server may have it. Only Qt's own word counts,
    // the request written or its whole body uploaded; an abort reports an upload of nothing.
    bool bSent = false;
    // Kept for the message only: certificate errors are never ignored.
    QStringList TlsProblems;
    // Every refusal was about who signed the certificate: more trusted authorities may help.
    bool bOnlyUnknownIssuer = true;
};

TExchange Run(QNetworkAccessManager &aManager, const QNetworkRequest &aRequest, const TRestRequest &aRest,
              qint64 aTimeoutMs)
{
    TExchange Exchange;
    if (!aRest.OnlyReads()) {
        // Sent at most once: the body cannot be read a second time (see TOnceBody). Unbuffered,
        // with its length given, so that Qt reads it from the device itself.
        QNetworkRequest Once(aRequest);
        Once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        Once.setHeader(QNetworkRequest::ContentLengthHeader, aRest.Body.size());
        Exchange.Body = std::make_unique<TOnceBody>(aRest.Body);
        Exchange.Reply.reset(aManager.sendCustomRequest(Once, VerbName(aRest.Verb), Exchange.Body.get()));
    } else if (aRest.Verb == THttpVerb::Get) {
        Exchange.Reply.reset(aManager.sendCustomRequest(aRequest, VerbName(aRest.Verb)));
    } else {
        // A read: Qt keeps its body and sends it again by itself on a broken connection.
        Exchange.Reply.reset(aManager.sendCustomRequest(aRequest, VerbName(aRest.Verb), aRest.Body));
    }
    QNetworkReply *Reply = Exchange.Reply.get();

    QEventLoop Loop;
    QTimer Deadline;
    Deadline.setSingleShot(true);
    QObject::connect(&Deadline, &QTimer::timeout, &Loop, [&] {
        Exchange.bTimedOut = true;
        Reply->abort();
    });
    QObject::connect(Reply, &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    QObject::connect(Reply, &QNetworkReply::requestSent, &Loop, [&] { Exchange.bSent = true; });
    QObject::connect(Reply, &QNetworkReply::uploadProgress, &Loop, [&](qint64 aSent, qint64 aTotal) {
        if (aTotal > 0 && aSent == aTotal)
            Exchange.bSent = true;
    });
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
    // A station sends the same few addresses over and over (a scan's above all): the last one
    // is kept rather than parsed again.
    if (FBaseUrl != FLastUrlBase || aRequest.Path != FLastUrlPath || aRequest.Query != FLastUrlQuery) {
        FLastUrl = UrlFor(aRequest);
        FLastUrlBase = FBaseUrl;
        FLastUrlPath = aRequest.Path;
        FLastUrlQuery = aRequest.Query;
    }
    const QUrl Url = FLastUrl;
    if (!Url.isValid() || Url.scheme() != QLatin1String("https"))
        throw ETransportError(
            QStringLiteral("L'adresse du serveur %1 n'est pas une adresse https valide.").arg(Where(Url)));

    QNetworkRequest Request(Url);
    Request.setSslConfiguration(TlsConfiguration());
    // A redirect to another host would carry the tenant and the bearer token there.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    Request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (!aRequest.ContentType.isEmpty())
        Request.setRawHeader(QByteArrayLiteral("Content-Type"), aRequest.ContentType);
    for (const auto &Hook : FHooks)
        Hook.second(Request);

    // The timeout bounds the whole request, not the silence between two packets: a
    // server that trickles its answer must not hold a window for ever.
    const int Timeout = TimeoutMs();
    const bool bReads = aRequest.OnlyReads();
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
    // A connection that broke with no answer (a kept-alive one the server closed while the
    // request was on its way): a read, or a change that never went out, goes once more on a
    // new connection. A change that went out is not sent again: the server may have it.
    const auto Broke = [](const TExchange &aExchange) {
        return !aExchange.bTimedOut && ConnectionBroke(aExchange.Reply->error()) &&
               !aExchange.Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    if (Broke(Exchange) && (bReads || !Exchange.bSent) && Clock.elapsed() < Timeout)
        Exchange = Run(*FManager, Request, aRequest, std::max<qint64>(1, Timeout - Clock.elapsed()));
    QNetworkReply *Reply = Exchange.Reply.get();
    const QStringList &TlsProblems = Exchange.TlsProblems;

    // Named in failures only: an answer does not pay for it.
    const auto Target = [&] { return Where(Url); };
    // Only a change that Qt wrote on a connection may have been carried out unanswered.
    const bool bMayHaveChanged = !bReads && Exchange.bSent;
    if (Exchange.bTimedOut) {
        const QString Seconds = QLocale(QLocale::French).toString(Timeout / 1000.0, 'g', 3);
        if (bMayHaveChanged)
            throw EAnswerLost(QStringLiteral("Aucune réponse du serveur %1 en %2 s : la demande lui est "
                                             "parvenue et a peut-être été exécutée.")
                                  .arg(Target(), Seconds));
        throw ETransportError(QStringLiteral("Aucune réponse du serveur %1 en %2 s.").arg(Target(), Seconds));
    }

    const QVariant StatusAttribute = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!StatusAttribute.isValid()) {
        if (bMayHaveChanged && !NothingWasSent(Reply->error()))
            throw EAnswerLost(QStringLiteral("La réponse du serveur %1 a été perdue : la demande a peut-être "
                                             "été exécutée.")
                                  .arg(Target()));
        QString Reason = Cause(Reply->error());
        if (!TlsProblems.isEmpty())
            Reason += QStringLiteral(" (") + TlsProblems.join(QStringLiteral(" ; ")) + QLatin1Char(')');
        throw ETransportError(
            QStringLiteral("Impossible de joindre le serveur %1 : %2.").arg(Target(), Reason));
    }

    TRestReply Answer;
    Answer.Status = StatusAttribute.toInt();
    Answer.Body = Reply->readAll();
    Answer.ContentType = Reply->rawHeader(QByteArrayLiteral("Content-Type"));
    Answer.ServerDate = ServerDateOf(*Reply);
    if (Answer.ServerDate.isValid()) {
        FLastServerDate = Answer.ServerDate;
        FLastServerDateAge.start();
    }
    if (Answer.Status < 200 || Answer.Status > 299) {
        QString Code;
        QString Message;
        ReadServerError(Answer.Body, Code, Message);
        throw EServerError::FromServer(Answer.Status, Code, Message);
    }
    if (Reply->error() != QNetworkReply::NoError) {
        // The server answered: it had the request.
        if (!bReads)
            throw EAnswerLost(QStringLiteral("La réponse du serveur %1 a été interrompue : %2 ; la demande a "
                                             "peut-être été exécutée.")
                                  .arg(Target(), Cause(Reply->error())));
        throw ETransportError(QStringLiteral("La réponse du serveur %1 a été interrompue : %2.")
                                  .arg(Target(), Cause(Reply->error())));
    }
    return Answer;
}

QDateTime TRestClient::ServerNow() const
{
    if (!FLastServerDate.isValid())
        return QDateTime();
    return FLastServerDate.addMSecs(FLastServerDateAge.elapsed());
}
