/*
 * Takes a main window from nothing to a connected club, or to a program that is ending.
 * InitClubConnection sorts the start into three cases: a readable settings file, a faulty one, or
 * none; the last two go through BindWithClubChooser. Declining there calls TerminateApplication
 * and passes false up to the window's creation handler. The state shared by these functions is the
 * Terminating flag, the settings variables of uINIOperation and the two server clients. The
 * operator check and the connection reset work on that same state later on.
 */
#include "core/startup/uMainServices.h"

#include "core/clubserver/uZIDovaroClient.h"
#include "core/mngtserver/uQVMngtClient.h"
#include "core/settings/uINIOperation.h"
#include "core/startup/uChooseClubDesktop.h"
#include "platform/Exception.h"
#include "platform/ini/TDeployment.h"
#include "platform/ui/Prompts.h"
#include "platform/version/TVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

using namespace Qt::StringLiterals;
namespace ini = uINIOperation;

namespace uMainServices {

namespace {

// Remembers a request to end even when no event loop is running to receive it. It stays set until
// ClearTerminationRequest.
bool Terminating = false;

// Deletes every copy of aName in the data folder; true when none is left.
bool DeleteDataFile(const QString &aName, QString &aError)
{
    // Starts true, so a name with no copy in the folder counts as deleted and aError stays
    // untouched.
    bool gone = true;
    for (const QString &path : ini::DataFolderCopies(aName)) {
        QFile file(path);
        // A failed remove counts only if the file is still there; one that vanished in the
        // meantime is gone all the same. With several failures, aError keeps the last one.
        if (!file.remove() && file.exists()) {
            gone = false;
            aError = file.errorString();
        }
    }
    return gone;
}

QString DefaultServerAddress()
{
    return u"https://"_s + TDeployment::Values().DefaultHost + u"/"_s;
}

} // namespace

bool InitClubConnection(QWidget *aMainWindow, QLabel *aVersionLabel)
{
    // Comes first, because the folder creation and the settings lookup below use the paths it
    // computes.
    ini::ComputeSettingsPaths();
    if (!QDir().mkpath(ini::DataFolder))
        throw EInOutError(
            u"Impossible de créer le dossier de données %1"_s.arg(QDir::toNativeSeparators(ini::DataFolder)));

    // Both clients start on the deployment's default host. Further down, only the club client is
    // moved to the host read from the settings; on the chooser path, the chooser does that.
    QVMngt->AssignBaseURL(DefaultServerAddress());
    ZIDovaro->AssignBaseURL(DefaultServerAddress());

    // An empty list means a first run and leaves settingsFault empty. Otherwise the first copy is
    // the one that is checked and then read.
    const QStringList settingsFiles = ini::DataFolderCopies(ini::IniFileName);
    const QString settingsFault =
        settingsFiles.isEmpty() ? QString() : ini::SettingsFileFault(settingsFiles.first());
    if (!settingsFault.isEmpty()) {
        // Read as it is, the file would bind the station to no club or to another door, and
        // the next write would store the defaults in place of what could not be read.
        if (!BindWithClubChooser(aMainWindow, settingsFault + u"\nVoulez-vous choisir le club de nouveau et "
                                                              u"remplacer ce fichier maintenant ?"_s))
            return false;
    } else if (!settingsFiles.isEmpty()) {
        ini::ReadIniFile(settingsFiles.first());
        ZIDovaro->LoadConnectionManagerList();
        // Older versions stored the database file name; the server wants the bare
        // name.
        if (ini::DBName.endsWith(u".sdb"_s)) {
            // "CLUB.sdb" becomes "CLUB". Writing at once, after the read has filled the settings,
            // means the next start finds the bare name.
            ini::DBName.chop(4);
            ini::WriteIniFile(ini::IniFilePath);
        }
        // The address and the database name must both be in place before PreAuth, which logs in
        // with them.
        ZIDovaro->AssignBaseURL(u"https://"_s + ini::BaseURL + u"/"_s);
        ZIDovaro->SetTenant_DBName(ini::DBName);
        ZIDovaro->PreAuth();
    } else if (!RunFirstRunBinding(aMainWindow)) {
        return false;
    }

    ini::AppVersionText = GetExeFileVersion();
    if (aVersionLabel != nullptr)
        aVersionLabel->setText(u"["_s + ini::AppVersionText + u"]"_s);
    return true;
}

bool RunFirstRunBinding(QWidget *aMainWindow)
{
    return BindWithClubChooser(aMainWindow, u"Fichier INI non trouvé !\nVoulez-vous créer "_s +
                                                QFileInfo(ini::IniFilePath).fileName() + u" maintenant ?"_s);
}

bool BindWithClubChooser(QWidget *aMainWindow, const QString &aQuestion)
{
    // A refusal sets the termination flag before returning false, so callers only have to return.
    if (!Prompts().AskYesNo(aQuestion)) {
        TerminateApplication();
        return false;
    }
    // Only a written settings file lets start-up go on; any other close of the chooser
    // ends the program.
    if (!TfrmChooseClub::Execute(aMainWindow)) {
        TerminateApplication();
        return false;
    }
    return true;
}

QString GetExeFileVersion()
{
    return TVersion::Text();
}

TOperatorAnswer SplitOperatorAnswer(const QString &aText)
{
    // Splitting at the first slash lets a password contain others: "A B/x/y" gives the name "A B"
    // and the password "x/y". Without a slash, the whole text is the password and the name is
    // empty.
    const qsizetype slash = aText.indexOf(u'/');
    if (slash < 0)
        return {QString(), aText};
    return {aText.left(slash), aText.mid(slash + 1)};
}

TOperatorRights CheckOperatorRights(const QString &aCaption,
                                    const std::function<void(const QString &)> &aTell)
{
    const QString answer = Prompts().InputBox(
        aCaption, u"Entrez votre Nom d'usager et mot de passe [Nom Prenom/mot de passe] :"_s, QString(),
        true);
    const TOperatorAnswer split = SplitOperatorAnswer(answer);
    const int level = ZIDovaro->ValidUserServerMethod(split.Name, TZIDovaro::GetMD5fromStr(split.Password));
    // Picks the message channel in one place for both failures. The capture by reference holds
    // because the lambda never leaves this call.
    const auto tell = [&aTell](const QString &aText) {
        if (aTell)
            aTell(aText);
        else
            Prompts().ShowMessage(aText);
    };
    // A level of -1 ends here as Invalid, 3 passes both tests, and 4 is Refused below. Allowed
    // shows no message.
    if (level < 0) {
        tell(u"Usager/mot de passe, non valide !"_s);
        return TOperatorRights::Invalid;
    }
    if (level > 3) {
        tell(u"Vous n'avez pas les droits pour effectuer cette "
             u"opération, demandez a votre "
             u"gestionnaire de levée de fond."_s);
        return TOperatorRights::Refused;
    }
    return TOperatorRights::Allowed;
}

void ResetConnection(const QStringList &aDataFolderFiles)
{
    QString error;
    // The outcome told to the user depends on this file alone, so its error text is kept apart
    // from those of the other files.
    const bool settingsGone = DeleteDataFile(ini::IniFileName, error);
    for (const QString &name : aDataFolderFiles) {
        QString ignored; // the other files are passed over when they cannot be deleted
        DeleteDataFile(name, ignored);
    }
    if (settingsGone) {
        Prompts().ShowMessage(u"La connection a été effacer, veuillez relancer l'application."_s);
    } else {
        Prompts().ShowError(u"Impossible d'effacer le fichier %1 : %2"_s.arg(
            QDir::toNativeSeparators(ini::IniFilePath), error));
    }
    TerminateApplication();
}

// Padding applies to the digits alone: -7 with 3 digits gives "-007", and 12345 with 3 digits
// stays "12345". Widening to 64 bits before qAbs keeps the lowest int value from overflowing, and
// a negative aDigits counts as 0.
QString FormatZeroPadded(int aValue, int aDigits)
{
    // The sign stays in front of the zeros, as printf's precision puts it.
    const QString digits = QString::number(qAbs(qint64(aValue))).rightJustified(qMax(aDigits, 0), u'0');
    return aValue < 0 ? u"-"_s + digits : digits;
}

void TerminateApplication()
{
    // QCoreApplication::quit has no effect before the event loop runs, so the flag carries the
    // request through start-up.
    Terminating = true;
    QCoreApplication::quit();
}

bool TerminationRequested()
{
    return Terminating;
}

void ClearTerminationRequest()
{
    // Resets only the flag; a quit already sent to the event loop is not taken back.
    Terminating = false;
}

} // namespace uMainServices
