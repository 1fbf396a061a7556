#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QListWidget;
class TEntityRow;
namespace Ui {
class TfrmChooseClub;
}

// State of the club chooser that outlives its window: empty or false at process start,
// each keeping its last value for the rest of the process.
namespace uChooseClubDesktop {

// The hidden test-database mode is on: the club list holds only the test entry and the
// search text names the database.
extern bool TestDatabaseMode;
// The search text that switched the test mode on, trimmed: database name and club name.
extern QString TestDatabaseName;
// The text that the club filter looks for.
extern QString ClubSearchText;

// The word whose first six letters, in any case, start a search into the test mode.
extern const QString TestKeyword;
// The single club-list entry of the test mode.
extern const QString TestEntry;
// What the club filter looks for right after a kind is chosen: no club's search field
// holds it, so the list stays empty until a search.
extern const QString EmptyListSearchText;

// The club-server host of a kind: the default server host for the application
// "quillora", else the lower-case application name + "." + the deployment's club domain.
QString ClubServerHostOfKind(const QString &aAppName);
// The record filter of the club list: the row's search field holds ClubSearchText,
// without regard to letter case.
bool ClubListFilter(const TEntityRow &aRow);

} // namespace uChooseClubDesktop

// The club chooser of a program that has no settings file yet: the operator picks the kind
// of club, finds the club, proves membership with the club's secret code and, in the door
// program, gives the door number. Confirming points the club-server client at the club's
// server, logs the connection account in there, fetches the club's current season and fund
// raising and writes the settings file. A black layer covers the screen; the panel sits in
// the middle of ScaledLayout1.
//
// The club's secret never reaches a view: the management client compares it
// (TQVMngt::ClubSecretMatches), and closing the window drops the club rows and empties the
// secret-code field.
class TfrmChooseClub : public QDialog
{
    Q_OBJECT

public:
    // Logs the connection account in on the management server and lists every club kind;
    // a failure raises out of the constructor, to the main window's creation.
    explicit TfrmChooseClub(QWidget *aOwner = nullptr);
    ~TfrmChooseClub() override;

    // Shows the chooser modally over aOwner, maximised; true only when the settings file
    // was written. Any other close (Fermer, Escape, the window's close) gives false.
    static bool Execute(QWidget *aOwner);

    // The settings file was written by "Continuer".
    bool Confirmed() const { return FConfirmed; }

    void done(int aResult) override;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void FormCreate();
    void FormClose();
    void cboClubKindClosePopup();
    void editSearchKeyUp();
    void butSearchClick();
    void lstClubsClick();
    void lstClubsKeyUp();
    void txtSecretCodeKeyUp();
    void sbutOKClick();
    void butCloseBeforeFinishClick();
    void sbutCancelClick();

    void ConnectHandlers();
    // The club list follows the rows that the club dataset shows, and its selection moves
    // the dataset's current row.
    void FillClubList();
    void SelectFirstClubOrSearchAgain();
    void ShowSecretCode(bool bShown);
    void EndProgram();

    std::unique_ptr<Ui::TfrmChooseClub> FUi;
    bool FFillingClubList = false;
    bool FConfirmed = false;
    bool FClosed = false;
};
