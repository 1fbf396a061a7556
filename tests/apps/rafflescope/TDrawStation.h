#pragma once

#include "tests/support/TLocalClubServer.h"

#include <QString>
#include <QVariant>
#include <memory>

class TProgramObjects;
class TScriptedPrompts;

// A draw station of the tests: the local club server with the demo club in tenant
// "club42", this process named Rafflescope with scripted prompts, a settings file bound to
// that club, and the program's objects made in the program block's order.
class TDrawStation
{
public:
    static const QString Tenant;

    TDrawStation();
    ~TDrawStation();
    TDrawStation(const TDrawStation &) = delete;
    TDrawStation &operator=(const TDrawStation &) = delete;

    TLocalClubServer &Server() { return FServer; }
    TScriptedPrompts &Prompts() { return *FPrompts; }

    // The settings file of a station bound to the demo club with aFundRaising as its
    // current fund raising; the values in memory go back to their start state, so that
    // start-up reads them from the file.
    void WriteSettings(const QString &aFundRaising);
    QString DataFolder() const;
    QString SettingsPath() const;
    QString StoredSetting(const QString &aSection, const QString &aKey) const;

    void CreateProgramObjects();
    void FreeProgramObjects();

    // The winner of a prize of the club database (an invalid value when it has none).
    QVariant Winner(int aPrizeNo) const;
    void SetWinner(int aPrizeNo, const QVariant &aBilletNo) const;
    // One value of the club database, and a statement on it.
    QVariant Scalar(const QString &aSql, const QVariantList &aArgs = {}) const;
    void Exec(const QString &aSql, const QVariantList &aArgs = {}) const;

private:
    TLocalClubServer FServer;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TProgramObjects> FObjects;
};
