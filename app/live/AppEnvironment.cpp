/*
 * Gathers the executable's path, the config folder and whether this is an installed copy, which it
 * tells from the folders around the executable.
 */
#include "app/live/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "probe/AppDataFolder.h"

namespace lumetry {

AppEnvironment AppEnvironment::current()
{
    AppEnvironment env;
    // applicationFilePath() needs an application object; before one exists the link in /proc gives
    // the path.
    env.executablePath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : QFileInfo("/proc/self/exe").canonicalFilePath();
    // The same config home as the rest of the program, the one the removal rules keep.
    env.configHome = QDir::cleanPath(QString::fromLocal8Bit(AppDataFolder::configHome()));
    env.installed = isInstalledExecutable(env.executablePath);
    return env;
}

bool AppEnvironment::isInstalledExecutable(const QString& executablePath)
{
    const QFileInfo exe(executablePath);
    if (executablePath.isEmpty() || !exe.isFile()) return false;
    // Symbolic links are resolved first: a link to /usr/bin/x is judged by
    // /usr/share/applications.
    const QDir bin = QFileInfo(exe.canonicalFilePath()).dir();
    if (bin.dirName() != "bin") return false;
    QDir prefix = bin;
    if (!prefix.cdUp()) return false;
    return QFileInfo(prefix.filePath(QString("share/applications/") + desktopFileName)).isFile();
}

}  // namespace lumetry
