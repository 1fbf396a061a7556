#pragma once

#include "core/settings/BuildProfile.h"
#include "tests/support/TLocalClubServer.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class TProgramObjects;
class TScriptedPrompts;

// A program's station of the tests: the local club server with the demo club in a tenant,
// this process named as the program with its build profile and scripted prompts, a settings
// file bound to that club, and the program's objects made the way the program block makes
// them. The statistics, draw and door stations are this with what their own tests add.
class TProgramStation
{
public:
    static const QString DemoTenant;

    struct TOptions
    {
        QString ProgramName;
        // Left as it is when empty.
        std::optional<TBuildProfile> Profile;
        QString Tenant = DemoTenant;
        // The data folder, settings file included, goes when the station goes.
        bool bRemoveDataFolder = true;
    };

    explicit TProgramStation(const TOptions &aOptions);
    virtual ~TProgramStation();
    TProgramStation(const TProgramStation &) = delete;
    TProgramStation &operator=(const TProgramStation &) = delete;

    TLocalClubServer &Server() { return FServer; }
    TScriptedPrompts &Prompts() { return *FPrompts; }
    const QString &Tenant() const { return FTenant; }

    // The settings file of a station bound to the demo club with aFundRaising as its
    // current fund raising; the values in memory go back to their start state, so that
    // start-up reads them from the file.
    void WriteSettings(const QString &aFundRaising);
    // The same, the settings values given by aFill after the club's address and tenant.
    void WriteSettingsWith(const std::function<void()> &aFill);
    // Deletes the data folder, settings file included.
    void RemoveDataFolder();
    QString DataFolder() const;
    QString SettingsPath() const;
    // A value of the settings file as stored.
    QString StoredSetting(const QString &aSection, const QString &aKey) const;

    // The program's objects before its main window, made again after each free.
    void CreateProgramObjects();
    void FreeProgramObjects();

    // One value of the club database, and a statement on it, for expectations and
    // arrangements.
    QVariant Scalar(const QString &aSql, const QVariantList &aArgs = {}) const;
    void Exec(const QString &aSql, const QVariantList &aArgs = {}) const;
    // How many calls of the operation the server has had.
    int Requests(const QString &aOperation) const;
    // The server's calls in their order, "operation status" each (status 0: dropped).
    QStringList Calls() const;
    // What a user is told of a call to the server's aPath (as "vrk/apimt/...") while the
    // server is down.
    QString Unreachable(const QString &aPath) const;

    // The cases of a command kept for users with the right (a QTest _data table): the typed
    // "user/password" answer, the message shown, whether the command was carried out and
    // whether the club's data was loaded again.
    static void AddRightsCheckRows();

private:
    TLocalClubServer FServer;
    QString FTenant;
    bool FRemoveDataFolder = true;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TProgramObjects> FObjects;
};
