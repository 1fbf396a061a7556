#pragma once

#include "tests/support/TLocalClubServer.h"

#include <QString>
#include <QVariant>
#include <memory>

class TProgramObjects;
class TScriptedPrompts;

// A statistics station of the tests: the local club server with the demo club in tenant
// "club42", this process named Turnvista with scripted prompts, a settings file bound to
// that club and its current fund raising, and the program's objects made in the program
// block's order.
class TStatsStation
{
public:
    static const QString Tenant;

    TStatsStation();
    ~TStatsStation();
    TStatsStation(const TStatsStation &) = delete;
    TStatsStation &operator=(const TStatsStation &) = delete;

    TLocalClubServer &Server() { return FServer; }
    TScriptedPrompts &Prompts() { return *FPrompts; }

    // The settings file of a station bound to the demo club; the values in memory go back
    // to their start state, so that start-up reads them from the file.
    void WriteSettings(const QString &aFundRaising);
    QString DataFolder() const;
    QString SettingsPath() const;

    void CreateProgramObjects();
    void FreeProgramObjects();

    // Makes exactly aCount tickets of the fund raising admitted (at door 1).
    void Admit(const QString &aFundRaising, int aCount) const;
    // One value of the club database.
    QVariant Scalar(const QString &aSql, const QVariantList &aArgs = {}) const;
    void Exec(const QString &aSql, const QVariantList &aArgs = {}) const;

private:
    TLocalClubServer FServer;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TProgramObjects> FObjects;
};
