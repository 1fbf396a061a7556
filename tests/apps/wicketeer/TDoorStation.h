#pragma once

#include "tests/support/TLocalClubServer.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

class TProgramObjects;
class TScriptedPrompts;

// A door station of the tests: the local club server with the demo club in tenant
// "club42", this process named Wicketeer with scripted prompts, a settings file bound to
// that club, and the program's objects made the way the program block makes them.
class TDoorStation
{
public:
    static const QString Tenant;

    TDoorStation();
    ~TDoorStation();
    TDoorStation(const TDoorStation &) = delete;
    TDoorStation &operator=(const TDoorStation &) = delete;

    TLocalClubServer &Server() { return FServer; }
    TScriptedPrompts &Prompts() { return *FPrompts; }

    // The settings file of a station bound to the demo club; the values in memory go back
    // to their start state, so that start-up reads them from the file.
    void WriteSettings(const QString &aDBName = QStringLiteral("club42.sdb"), int aDoorID = 1,
                       const QString &aInputMask = QString(), const QString &aBaseURL = QString());
    // Deletes the data folder, settings file included.
    void RemoveDataFolder();
    QString SettingsPath() const;
    QString DataFolder() const;
    // A value of the settings file as stored.
    QString StoredSetting(const QString &aSection, const QString &aKey) const;

    void CreateProgramObjects();
    void FreeProgramObjects();
    // Before each test of a window: the demo club seeded again, a fresh data folder with a
    // bound settings file, the program's objects, and no prompt, request or fault left.
    void StartTest();

    // One value of the club database, for expectations and arrangements.
    QVariant Scalar(const QString &aSql, const QVariantList &aArgs = {}) const;
    void Exec(const QString &aSql, const QVariantList &aArgs = {}) const;

    // Makes the server answer SetEntry with aCode for aBilletNo; other numbers as before.
    void AnswerSetEntry(int aBilletNo, int aCode);

private:
    TLocalClubServer FServer;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TProgramObjects> FObjects;
};
