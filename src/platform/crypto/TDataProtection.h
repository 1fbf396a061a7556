#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The per-user key cannot be made or read, so a secret cannot be protected.
class EDataProtection : public Exception
{
public:
    using Exception::Exception;
};

// Protection of the secrets kept on disk (the settings file's password, the saved
// connection list's passwords): AES-256-GCM with a random key of this user, kept in the
// data root (file 0600 in a 0700 folder). Stored form: "dp1:" + Base64(nonce | ciphertext | tag).
class TDataProtection
{
public:
    // The stored form of aClear; an empty text stays empty (there is no secret to keep).
    // Makes the key on first use; raises EDataProtection when it cannot.
    static QString Protect(const QString &aClear);
    // The clear text of a stored value. A value without the "dp1:" prefix was written
    // before protection existed and is returned unchanged; a protected value that cannot
    // be opened (other key, damaged text) gives the empty text and a warning.
    static QString Unprotect(const QString &aStored);
    // The same, but a protected value that cannot be opened gives nothing (and no warning),
    // for the callers that must not go on with an empty text in its place.
    static std::optional<QString> TryUnprotect(const QString &aStored);
    static bool IsProtected(const QString &aStored);
    // <generic data location>/Brenmoor/protection.key
    static QString KeyFilePath();

private:
    static QByteArray ReadKey();
    static QByteArray ReadOrMakeKey();
};
