#include "app/live/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "probe/AppDataFolder.h"

namespace lumetry {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default.
QString xdgFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

}  // namespace

AppEnvironment AppEnvironment::current()
{
    // The same home as the rest of the program.
    const QString home = QString::fromLocal8Bit(AppDataFolder::userHome());
    AppEnvironment env;
    env.executablePath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFileInfo("/proc/self/exe").canonicalFilePath();
    env.configHome = xdgFolder("XDG_CONFIG_HOME", home + "/.config");
    env.installed = isInstalledExecutable(env.executablePath);
    return env;
}

bool AppEnvironment::isInstalledExecutable(const QString& executablePath)
{
    const QFileInfo exe(executablePath);
    if (executablePath.isEmpty() || !exe.isFile()) return false;
    const QDir bin = QFileInfo(exe.canonicalFilePath()).dir();
    if (bin.dirName() != "bin") return false;
    QDir prefix = bin;
    if (!prefix.cdUp()) return false;
    return QFileInfo(prefix.filePath(QString("share/applications/") + desktopFileName)).isFile();
}

}  // namespace lumetry
