/*
 * Reads the deployment settings on first use and keeps them in one slot for the whole process.
 * Values() fills the slot when it is empty, Reload() fills it again from the file, and SetValues()
 * fills it without reading. The reference Values() returns points into that slot, so a later
 * Reload() or SetValues() changes what its holder sees.
 */
#include "platform/ini/TDeployment.h"

#include "platform/ini/TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

std::optional<TDeploymentValues> &Cached()
{
    static std::optional<TDeploymentValues> values;
    return values;
}

TDeploymentValues ReadValues()
{
    TDeploymentValues v;
    const QString path = TDeployment::FilePath();
    if (path.isEmpty())
        return v;
    TIniFile ini(path);
    const QString s = QStringLiteral("Deployment");
    v.DefaultHost = ini.ReadString(s, QStringLiteral("DefaultHost"), QString()).trimmed();
    v.HostName = ini.ReadString(s, QStringLiteral("HostName"), QString()).trimmed();
    v.ClubDomain = ini.ReadString(s, QStringLiteral("ClubDomain"), QString()).trimmed();
    v.ConnectionPassword = ini.ReadString(s, QStringLiteral("ConnectionPassword"), QString()).trimmed();
    QString ca = ini.ReadString(s, QStringLiteral("CAFile"), QString()).trimmed();
    // A relative path counts from the deployment file's folder, not the working directory:
    // "ca.pem" in /etc/brenmoor/deployment.ini becomes /etc/brenmoor/ca.pem.
    if (!ca.isEmpty() && QDir::isRelativePath(ca))
        ca = QFileInfo(path).absoluteDir().absoluteFilePath(ca);
    v.CAFile = ca;
    bool ok = false;
    const int seconds = ini.ReadString(s, QStringLiteral("RequestTimeout"), QString()).trimmed().toInt(&ok);
    // The file gives seconds: "45" becomes 45000 ms. A missing, non-numeric, zero or negative
    // value leaves the default.
    if (ok && seconds > 0)
        v.RequestTimeoutMs = seconds * 1000;
    v.RightsBypassUser = ini.ReadString(s, QStringLiteral("RightsBypassUser"), QString()).trimmed();
    return v;
}

} // namespace

const TDeploymentValues &TDeployment::Values()
{
    auto &cached = Cached();
    if (!cached)
        cached = ReadValues();
    return *cached;
}

void TDeployment::Reload()
{
    Cached() = ReadValues();
}

void TDeployment::SetValues(const TDeploymentValues &aValues)
{
    Cached() = aValues;
}

QString TDeployment::FilePath()
{
    const QString fromEnv = qEnvironmentVariable("BRENMOOR_DEPLOYMENT");
    // Once the variable is set, the other places are not tried, even when the file it names does
    // not exist.
    if (!fromEnv.isEmpty())
        return QFileInfo::exists(fromEnv) ? fromEnv : QString();
    // applicationDirPath() needs the application object, so a call made before it exists skips
    // this place.
    if (QCoreApplication::instance()) {
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("deployment.ini"));
        if (QFileInfo::exists(beside))
            return beside;
    }
    const QString system = QStringLiteral("/etc/brenmoor/deployment.ini");
    return QFileInfo::exists(system) ? system : QString();
}
