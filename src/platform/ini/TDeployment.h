#pragma once

#include <QString>

// Values that belong to a deployment, not to the code nor to the per-user settings file.
struct TDeploymentValues
{
    QString DefaultHost;        // default club/management server host (no scheme, no "/")
    QString HostName;           // the second default host name
    QString ClubDomain;         // club-server domain suffix of club kinds (club chooser)
    QString ConnectionPassword; // password of the connection account of both servers
    QString CAFile;             // extra trusted certificate authority (PEM), optional
    int RequestTimeoutMs = 30000;
    // A user name given rights level 0 at login without asking the club server; empty (the
    // default) asks the server for every user.
    QString RightsBypassUser;
};

// Reads, once, section [Deployment] of the file named by BRENMOOR_DEPLOYMENT, else
// deployment.ini beside the executable, else /etc/brenmoor/deployment.ini.
// A missing file gives empty values and the default timeout.
class TDeployment
{
public:
    static const TDeploymentValues &Values();
    // Reads the file again (tests change BRENMOOR_DEPLOYMENT between cases).
    static void Reload();
    // Replaces the values for the rest of the process (tests, the demo).
    static void SetValues(const TDeploymentValues &aValues);
    // The file that Reload() reads, or empty when none exists.
    static QString FilePath();
};
