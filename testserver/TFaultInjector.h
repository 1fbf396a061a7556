#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// A fault the server plays instead of (or before) its normal answer.
struct TFault
{
    enum class TKind
    {
        Delay,          // answer normally after DelayMs
        ServerError,    // HTTP 500 with an error object
        DropConnection, // close the connection without answering
        MalformedBody,  // 200 with a body that is not what the operation answers
        AnswerLost,     // carry the request out, then close the connection without answering
        // As a reverse proxy in front of the server: carry the request out, then answer Status
        // (502, 504) with the proxy's own page; with DelayMs, answer at once and carry the
        // request out that much later, as a server still at it when its proxy gave up.
        Gateway,
        // Answer Status with a page of its own (a proxy's 413 or 503, a redirect to
        // "/moved") and carry nothing out.
        Refuse
    };

    TKind Kind = TKind::ServerError;
    int DelayMs = 0;
    int Times = -1; // how many requests it applies to; -1 = until cleared
    int Skip = 0;   // how many requests of the operation it lets through first
    int Status = 0; // Gateway, Refuse
};

// Faults per operation name (the operation or entity set name, case-insensitive).
// Set from the tests' thread, read on the server's thread.
class TFaultInjector
{
public:
    void Set(const QString &aOperation, const TFault &aFault);
    void Clear(const QString &aOperation);
    // Also cancels the delayed answers still pending, so a request that a test gave up
    // on is never answered into the next test's data.
    void ClearAll();
    // Changes at every ClearAll(); a delayed answer runs only while it is unchanged.
    quint64 Generation();
    // The fault for this request, if any; uses up one of its times.
    std::optional<TFault> Take(const QString &aOperation);

private:
    QMutex FMutex;
    QHash<QString, TFault> FFaults;
    quint64 FGeneration = 0;
};
