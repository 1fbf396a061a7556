#pragma once

#include <QString>

// The connection account that both the club server and the management server know: a
// fixed user name and the password of the deployment configuration (never a built-in
// value, never stored in the settings file, never shown).
class TConnectionAccount
{
public:
    static const QString User;

    // The deployment's password; raises Exception naming aServer when none is given,
    // before anything is sent.
    static QString Password(const QString &aServer);
};
