#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class TTestServer;

// The demo club: members with roles and password hashes, two seasons, a current fund
// raising with 300 tickets in every state, prizes, a calendar and the club's record.
// Every demo member's password is "demo". Ticket numbers of the current fund raising:
//   1-30 not sold, 31-40 cancelled, 41-300 sold; of the sold ones, those not divisible by 3
//   are paid, those not divisible by 4 have their stub handed in, and 271-300 have
//   already entered (doors 1 and 2).
class TDemoClub
{
public:
    static const QString FundRaising;
    static const QString ClubSeason;
    static const QString MemberPassword;

    // Seed "demo": the demo club in aTenant (replaced if it exists) and the released versions.
    static void Seed(TTestServer &aServer, const QString &aTenant);
    // Seed "empty": the club tables with only the settings row (no current fund raising).
    static void SeedEmpty(TTestServer &aServer, const QString &aTenant);

    // INSERT of one row given as column -> value.
    static void Insert(QSqlDatabase &aDb, const QString &aTable, const QVariantMap &aRow);

private:
    static void SeedMembers(QSqlDatabase &aDb);
    static void SeedFundRaisings(QSqlDatabase &aDb);
    static void SeedTickets(QSqlDatabase &aDb);
    static void SeedPrizes(QSqlDatabase &aDb);
    static void SeedCalendar(QSqlDatabase &aDb);
    static void SeedClubInfos(QSqlDatabase &aDb);
    static void SeedVersions(TTestServer &aServer);
};
