#pragma once

#include <QSqlDatabase>
#include <QString>

// The management server's directory in the server-wide database: the tables of the eight
// management entity classes, the hosts of the kind branches, and the demo directory that
// fills them when the directory is still empty.
//
// Demo directory (every club's secret is given below; ClubSecret compares without case):
//   kind 1 "Brenmoor" (application "Quillora"), its club server is this local server;
//   kind 2 "Aurore" (application "Aurora"), host "aurora.clubs.example".
//   branches "Nord" -> "nord.clubs.example", "Est" -> this local server.
//   clubs of "Brenmoor": 1 Brenmoor (0101, tenant "demo", secret "Erable62"),
//     2 Saint-Ours (0102, branch Nord), 3 Lac-Argent (0103, inactive),
//     4 Val-d'Ambre (0104, no secret, most columns null);
//   clubs of "Aurore": 5 Rivière-Haute, 6 Mont-Clair (A-202, branch Est, tenant "demo").
class TMngtDirectory
{
public:
    // Stored in place of a host: answered as this server's own "127.0.0.1:<port>", which is
    // known only once the server listens.
    static const QString LocalServerHost;
    static const QString DemoTenant;
    static const QString DemoKindTag;    // "Brenmoor"
    static const QString DemoAppName;    // "Quillora"
    static const QString DemoClubSecret; // secret of club 1, the one on the local server

    // Creates the tables when missing and seeds the demo directory into an empty one.
    static void Initialize(QSqlDatabase &aDb);
    // Replaces the whole directory by the demo directory.
    static void Seed(QSqlDatabase &aDb);

    // A stored host as answered: the local marker becomes aLocalHost.
    static QString Host(const QString &aStored, const QString &aLocalHost);
};
