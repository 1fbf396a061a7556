#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QWidget;

// Services shared by the main windows of the three programs: binding the process to its
// club at start-up, the version text, the operator rights check of the reset commands,
// Reset Connection, ending the program, and the zero-padded ticket number text.
namespace uMainServices {

// Outcome of the operator rights check.
enum class TOperatorRights
{
    Invalid, // the club server did not recognise the name and password
    Refused, // recognised, but with a rights level above 3
    Allowed  // rights level 0 to 3
};

// The answer of the rights prompt, split at its first "/".
struct TOperatorAnswer
{
    QString Name;
    QString Password;
};

// Runs in the main window's creation handler, after the window's own preparations:
// computes the settings paths, makes the data folder, points both server clients at their
// servers, reads the settings file and logs the club client's connection account in, or
// runs the first-run binding when there is no settings file (and, after saying why, when
// the file cannot be read as the program's settings); then shows the version in
// aVersionLabel. Returns false when the program is ending (the handler must return at
// once). A failure raises: the data folder, the settings file, the club server.
bool InitClubConnection(QWidget *aMainWindow, QLabel *aVersionLabel);

// The question asked when no settings file exists; false when the program is ending.
bool RunFirstRunBinding(QWidget *aMainWindow);
// Asks aQuestion; Yes runs the club chooser, which writes the settings file. False when
// the program is ending (No, or the chooser closed without a club).
bool BindWithClubChooser(QWidget *aMainWindow, const QString &aQuestion);

// The version shown in every main window, "major.minor.fourth" of the build version.
QString GetExeFileVersion();

// The check guarding the reset commands: asks for "Nom Prenom/mot de passe" in a masked
// box, asks the club server for the user's rights level and tells why when it is not
// allowed: through aTell when given (the event windows tell it inside themselves), else in
// a message box. A server error is not caught.
TOperatorRights CheckOperatorRights(const QString &aCaption,
                                    const std::function<void(const QString &)> &aTell = {});
TOperatorAnswer SplitOperatorAnswer(const QString &aText);

// Reset Connection: deletes the settings file and the given files of the data folder,
// tells the user and ends the program. Success is told only when the settings file is
// really gone; otherwise the error is shown and the program ends all the same.
void ResetConnection(const QStringList &aDataFolderFiles = {});

// The decimal text of aValue with at least aDigits digits, zeros in front.
QString FormatZeroPadded(int aValue, int aDigits);

// Ends the program: the event loop stops, and a program still creating its objects
// returns at once once the creation is over.
void TerminateApplication();
bool TerminationRequested();
void ClearTerminationRequest();

} // namespace uMainServices
