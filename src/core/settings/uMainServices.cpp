#include "core/settings/uMainServices.h"

#include "core/settings/uINIOperation.h"
#include "platform/Exception.h"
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

bool Terminating = false;

// Files of the data folder are matched without regard to letter case: every copy of
// aName there, the canonical one first.
QStringList DataFolderCopies(const QString &aName)
{
    QStringList paths;
    const QDir folder(ini::DataFolder);
    if (QFileInfo::exists(folder.filePath(aName)))
        paths.append(folder.filePath(aName));
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry != aName && entry.compare(aName, Qt::CaseInsensitive) == 0)
            paths.append(folder.filePath(entry));
    }
    return paths;
}

// Deletes every copy of aName in the data folder; true when none is left.
bool DeleteDataFile(const QString &aName, QString &aError)
{
    bool gone = true;
    for (const QString &path : DataFolderCopies(aName)) {
        QFile file(path);
        if (!file.remove() && file.exists()) {
            gone = false;
            aError = file.errorString();
        }
    }
    return gone;
}

} // namespace

bool RunFirstRunBinding(QWidget *aMainWindow)
{
    Q_UNUSED(aMainWindow) // the owner of the club chooser
    const QString question = u"Fichier INI non trouvé !\nVoulez-vous créer "_s +
                             QFileInfo(ini::IniFilePath).fileName() + u" maintenant ?"_s;
    if (!Prompts().AskYesNo(question)) {
        TerminateApplication();
        return false;
    }
    // This version cannot bind a club yet: the program says so and ends.
    Prompts().ShowMessage(
        u"Aucun club n'est lié à ce poste et le choix du club n'est pas disponible dans cette "
        u"version.\nLe programme va se fermer."_s);
    TerminateApplication();
    return false;
}

QString GetExeFileVersion()
{
    return TVersion::Text();
}

TOperatorAnswer SplitOperatorAnswer(const QString &aText)
{
    const qsizetype slash = aText.indexOf(u'/');
    if (slash < 0)
        return {QString(), aText};
    return {aText.left(slash), aText.mid(slash + 1)};
}

void ResetConnection(const QStringList &aDataFolderFiles)
{
    QString error;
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

QString FormatZeroPadded(int aValue, int aDigits)
{
    // The sign stays in front of the zeros, as printf's precision puts it.
    const QString digits = QString::number(qAbs(qint64(aValue))).rightJustified(qMax(aDigits, 0), u'0');
    return aValue < 0 ? u"-"_s + digits : digits;
}

void TerminateApplication()
{
    Terminating = true;
    QCoreApplication::quit();
}

bool TerminationRequested()
{
    return Terminating;
}

void ClearTerminationRequest()
{
    Terminating = false;
}

} // namespace uMainServices
