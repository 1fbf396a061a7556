#pragma once

#include "tests/support/TLocalClubServer.h"

#include <QString>
#include <functional>
#include <memory>

class TProgramObjects;
class TScriptedPrompts;
class TfrmChooseClub;

// A station on its first start, for the club chooser's tests: the local club server with
// its management directory and the demo club in tenant "demo", a deployment whose club
// domain is "clubs.example", scripted prompts, no settings file, and the program's objects
// made and pointed at the default server the way start-up does.
class TChooserStation
{
public:
    static const QString ClubDomain;

    explicit TChooserStation(const QString &aApplicationName);
    ~TChooserStation();
    TChooserStation(const TChooserStation &) = delete;
    TChooserStation &operator=(const TChooserStation &) = delete;

    TLocalClubServer &Server() { return FServer; }
    TScriptedPrompts &Prompts() { return *FPrompts; }
    // The default server host of the deployment: "127.0.0.1:<port>".
    QString DefaultHost() const;

    // A fresh first start: no data folder content, the settings values and the chooser's
    // state at their process-start values, the program's objects made anew.
    void Reset();
    // The program's objects as the program block makes them, before the main window.
    void CreateProgramObjects();
    void FreeProgramObjects();

    QString SettingsPath() const;
    bool SettingsWritten() const;
    QString StoredSetting(const QString &aSection, const QString &aKey) const;

    // Picks the demo kind with the keyboard in aChooser and searches "brenmoor", which
    // lists the demo club.
    static void ListDemoClubs(TfrmChooseClub &aChooser);
    // Runs aDrive once the chooser is shown modally (from inside its modal loop).
    static void WhenChooserShown(std::function<void(TfrmChooseClub &aChooser)> aDrive);

private:
    TLocalClubServer FServer;
    TScriptedPrompts *FPrompts = nullptr;
    std::unique_ptr<TProgramObjects> FObjects;
};
