#include "platform/rest/TRestClient.h"

#include "platform/ini/TDeployment.h"
#include "platform/rest/EAnswerLost.h"
#include "platform/rest/EServerError.h"
#include "platform/rest/ETransportError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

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
// It is also the one witness of whether the request may have reached the server: Qt asks for
// the body only once the request's headers are on an open connection, and the server can
// carry a request out only once it has its body. Whether a byte was handed out is known here,
// on the caller's side, at the moment the caller asks, once Stop() has ended the handing out;
// a signal from Qt's network thread could come after the caller had judged.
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
    qint64 bytesAvailable() const override
    {
        QMutexLocker Lock(&FLock);
        return (FStopped ? 0 : FBody.size() - FRead) + QIODevice::bytesAvailable();
    }

    // No byte is handed out from now on: what HandedOut() says is final.
    void Stop()
    {
        QMutexLocker Lock(&FLock);
        FStopped = true;
    }
    // Some of the body went to the network layer: the server may have the request.
    bool HandedOut() const
    {
        QMutexLocker Lock(&FLock);
        return FRead > 0;
    }

protected:
    qint64 readData(char *aData, qint64 aMaxSize) override
    {
        QMutexLocker Lock(&FLock);
        if (FStopped)
            return -1;
        const qint64 Count = std::min<qint64>(aMaxSize, FBody.size() - FRead);
        if (Count <= 0)
            return FRead >= FBody.size() ? -1 : 0;
        std::copy_n(FBody.constData() + FRead, Count, aData);
        FRead += Count;
        return Count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    mutable QMutex FLock;
    QByteArray FBody;
    qint64 FRead = 0;
    bool FStopped = false;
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

// What a gateway's 502, 503 or 504 says of the server behind it, without a stop.
QString GatewayText(const QString &aTarget, int aStatus)
{
    if (aStatus == 504)
        return QStringLiteral("Le serveur %1 n'a pas répondu à temps à sa passerelle (statut HTTP 504)")
            .arg(aTarget);
    return QStringLiteral("Le serveur %1 ne peut pas être joint par sa passerelle (statut HTTP %2)")
        .arg(aTarget)
        .arg(aStatus);
}

// The fixed form of RFC 7231 ("Sun, 06 Nov 1994 08:49:37 GMT", or with a day of one digit),
// read by position: the locale's format parser costs a noticeable part of a scan's round trip.
// Every digit, separator and name is checked; anything else gives nothing.
QDateTime FixedFormDate(const QByteArray &aText)
{
    // A day of one digit puts everything after it one place to the left.
    const int Shift = aText.size() == 28 ? -1 : 0;
    if (aText.size() != 29 + Shift || !aText.endsWith(" GMT"))
        return QDateTime();
    const auto At = [&aText, Shift](int aPosition) { return aText.at(aPosition + Shift); };
    const auto Separators = [&](std::initializer_list<std::pair<int, char>> aExpected) {
        return std::all_of(aExpected.begin(), aExpected.end(), [&](const std::pair<int, char> &aEach) {
            return At(aEach.first) == aEach.second;
        });
    };
    if (aText.at(3) != ',' || aText.at(4) != ' ' ||
        !Separators({{7, ' '}, {11, ' '}, {16, ' '}, {19, ':'}, {22, ':'}}))
        return QDateTime();
    // Digits only: a sign or a letter is no number.
    const auto Number = [&](int aFrom, int aDigits, int aShift) {
        int Value = 0;
        for (int i = aFrom + aShift; i < aFrom + aShift + aDigits; ++i) {
            const char Digit = aText.at(i);
            if (Digit < '0' || Digit > '9')
                return -1;
            Value = Value * 10 + (Digit - '0');
        }
        return Value;
    };
    const auto NameIn = [&aText](const char *aNames, int aCount, int aAt) {
        for (int Index = 0; Index < aCount; ++Index) {
            if (qstrnicmp(aText.constData() + aAt, aNames + 3 * Index, 3) == 0)
                return Index + 1;
        }
        return 0;
    };
    const int Month = NameIn("JanFebMarAprMayJunJulAugSepOctNovDec", 12, 8 + Shift);
    const int Day = Number(5, 2 + Shift, 0);
    const int Year = Number(12, 4, Shift);
    const int Hour = Number(17, 2, Shift);
    const int Minute = Number(20, 2, Shift);
    const int Second = Number(23, 2, Shift);
    if (NameIn("MonTueWedThuFriSatSun", 7, 0) == 0 || Month == 0 || Day < 0 || Year < 0 || Hour < 0 ||
        Minute < 0 || Second < 0)
        return QDateTime();
    const QDate Date(Year, Month, Day);
    const QTime Time(Hour, Minute, Second);
    if (!Date.isValid() || !Time.isValid())
        return QDateTime();
    return QDateTime(Date, Time, Qt::UTC);
}

// The server's "Date" header, in UTC; invalid when it holds no date that can be read. Every
// server writes the fixed form; other forms go to Qt's RFC 2822 reader.
QDateTime ServerDateOf(const QNetworkReply &aReply)
{
    const QByteArray Text = aReply.rawHeader(QByteArrayLiteral("Date")).trimmed();
    if (Text.isEmpty())
        return QDateTime();
    if (const QDateTime Fixed = FixedFormDate(Text); Fixed.isValid())
        return Fixed;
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
    // The server may have the request: some of a change's body went out (see TOnceBody).
    // Judged once the body has stopped handing out bytes, so nothing can change it after.
    bool bMayHaveLeft = false;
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
        // with its length given, so that Qt reads it from the device itself, when it writes it.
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
        // Before anything is judged: the abort reaches Qt's network thread later, and that
        // thread could still write what it was given.
        if (Exchange.Body)
            Exchange.Body->Stop();
        // An answer that came in whole while this thread was held up (a loaded machine) waits in
        // this thread's queue, behind the deadline: it is taken, not thrown away. Each pass hands
        // the reply what the network thread sent it, which may post the next step of its end.
        for (int Pass = 0; Pass < 4 && !Reply->isFinished(); ++Pass)
            QCoreApplication::sendPostedEvents(Reply, QEvent::MetaCall);
        if (Reply->isFinished()) {
            Loop.quit();
            return;
        }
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
    if (Exchange.Body) {
        Exchange.Body->Stop();
        // A change without a body leaves no trace of its going: it counts as gone unless the
        // failure shows that no connection was made.
        Exchange.bMayHaveLeft = aRest.Body.isEmpty() ? !NothingWasSent(Reply->error()) || Exchange.bTimedOut
                                                     : Exchange.Body->HandedOut();
    }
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

    const bool bReads = aRequest.OnlyReads();
    QNetworkRequest Request(Url);
    Request.setSslConfiguration(TlsConfiguration());
    // HTTP/1.1 only: the servers speak it, and a request that gets no answer is judged on it.
    Request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect to another host would carry the tenant and the bearer token there. A change
    // follows none: Qt would send it again as a GET, whose answer would pass for the change's.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         bReads ? QNetworkRequest::SameOriginRedirectPolicy
                                : QNetworkRequest::ManualRedirectPolicy);
    Request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (!aRequest.ContentType.isEmpty())
        Request.setRawHeader(QByteArrayLiteral("Content-Type"), aRequest.ContentType);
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
    // A connection that broke with no answer (a kept-alive one the server closed while the
    // request was on its way): a read, or a change that never went out, goes once more on a
    // new connection. A change that may have gone out is not sent again: the server may have it.
    const auto Broke = [](const TExchange &aExchange) {
        return !aExchange.bTimedOut && ConnectionBroke(aExchange.Reply->error()) &&
               !aExchange.Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    };
    if (Broke(Exchange) && (bReads || !Exchange.bMayHaveLeft) && Clock.elapsed() < Timeout)
        Exchange = Run(*FManager, Request, aRequest, std::max<qint64>(1, Timeout - Clock.elapsed()));
    QNetworkReply *Reply = Exchange.Reply.get();
    const QStringList &TlsProblems = Exchange.TlsProblems;

    // Named in failures only: an answer does not pay for it.
    const auto Target = [&] { return Where(Url); };
    const bool bMayHaveChanged = !bReads && Exchange.bMayHaveLeft;
    if (Exchange.bTimedOut) {
        const QString Seconds = QLocale(QLocale::French).toString(Timeout / 1000.0, 'g', 3);
        if (bMayHaveChanged)
            throw EAnswerLost(QStringLiteral("Aucune réponse du serveur %1 en %2 s : la demande lui est "
                                             "peut-être parvenue et a peut-être été exécutée.")
                                  .arg(Target(), Seconds),
                              EAnswerLost::TWay::TimedOut);
        throw ETransportError(QStringLiteral("Aucune réponse du serveur %1 en %2 s.").arg(Target(), Seconds));
    }

    const QVariant StatusAttribute = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!StatusAttribute.isValid()) {
        if (bMayHaveChanged)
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
    if (Answer.Status >= 300 && Answer.Status <= 399 && !bReads)
        throw EServerError(Answer.Status, QStringLiteral("Redirect"),
                           QStringLiteral("Le serveur %1 a répondu à la demande par une redirection (statut "
                                          "HTTP %2) : elle n'a pas été suivie, et la demande n'a pas été "
                                          "envoyée ailleurs.")
                               .arg(Target())
                               .arg(Answer.Status));
    if (Answer.Status < 200 || Answer.Status > 299) {
        QString Code;
        QString Message;
        ReadServerError(Answer.Body, Code, Message);
        // A gateway's 502 or 504 to a change that went out: the gateway may have handed it to the
        // server, which may have carried it out or still be at it.
        if (bMayHaveChanged && (Answer.Status == 502 || Answer.Status == 504))
            throw EAnswerLost(
                GatewayText(Target(), Answer.Status) +
                    (Message.isEmpty() ? QString() : QStringLiteral(" (le serveur : « %1 »)").arg(Message)) +
                    (Answer.Status == 504
                         ? QStringLiteral(" : la demande a peut-être été exécutée, ou le sera "
                                          "peut-être encore.")
                         : QStringLiteral(" : la demande lui est peut-être parvenue et a "
                                          "peut-être été exécutée.")),
                EAnswerLost::TWay::Gateway, Answer.Status, Message);
        // A gateway answers with a page of its own, not with the server's error object.
        if (Message.isEmpty() && (Answer.Status == 502 || Answer.Status == 503 || Answer.Status == 504))
            throw EServerError(Answer.Status, QStringLiteral("Gateway"),
                               GatewayText(Target(), Answer.Status) + QLatin1Char('.'));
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
