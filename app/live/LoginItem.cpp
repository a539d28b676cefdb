/*
 * Turns opening at login on and off by writing or deleting one autostart file, and derives the
 * status from that file each time it is asked. The settings hold just the opt-out flag. An
 * explicit choice goes through set, which reports failures by throwing; ensureRegistered is the
 * quiet repair at start, which respects the flag and an entry turned off elsewhere before it
 * writes.
 */
#include "app/live/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/live/UserDefaults.h"
#include "probe/linux/DesktopEntryFile.h"

namespace lumetry::LoginItem {
namespace {

const char* notAnApp = "Lumetry isn't running as an app";

// The desktop's start-up settings turn an entry off rather than remove it.
bool isTurnedOff(const DesktopEntryFile::Fields& entry) { return entry.hidden || entry.autostartDisabled; }

std::optional<DesktopEntryFile::Fields> readEntry(const AppEnvironment& env)
{
    return DesktopEntryFile::read(QFile::encodeName(entryPath(env)).toStdString(), {});
}

void writeEntry(const AppEnvironment& env)
{
    const QString path = entryPath(env);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        throw LoginItemError("Couldn't create the folder " + QFileInfo(path).path().toStdString());
    }
    // The text goes to a temporary file that replaces the entry on commit, so a failure leaves the
    // old entry whole. A failed write also makes commit return false, which is why write isn't
    // checked itself.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw LoginItemError(file.errorString().toStdString());
    file.write(entryText(env.executablePath).toUtf8());
    if (!file.commit()) throw LoginItemError(file.errorString().toStdString());
}

void removeEntry(const AppEnvironment& env)
{
    QFile file(entryPath(env));
    // An entry that is already gone counts as removed.
    if (file.exists() && !file.remove()) throw LoginItemError(file.errorString().toStdString());
}

}  // namespace

QString entryPath(const AppEnvironment& env)
{
    return env.configHome + "/autostart/" + AppEnvironment::desktopFileName;
}

QString entryText(const QString& executablePath)
{
    // The path is quoted as an Exec argument first and escaped as a file value second, since a
    // reader undoes these in the opposite order.
    return QString("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Lumetry\n"
                   "Exec=%1\n"
                   "Icon=lumetry\n"
                   "Terminal=false\n"
                   "X-GNOME-Autostart-enabled=true\n")
        .arg(QString::fromStdString(
            DesktopEntryFile::escape(DesktopEntryFile::quoteArgument(executablePath.toStdString()))));
}

LoginItemStatus status(const AppEnvironment& env)
{
    if (!env.installed) return LoginItemStatus::notFound;
    const auto entry = readEntry(env);
    if (!entry || isTurnedOff(*entry)) return LoginItemStatus::notRegistered;
    const auto command = DesktopEntryFile::command(entry->exec);
    // An entry left behind by a moved program ends here, and ensureRegistered then rewrites it
    // with the current path.
    if (!command || !QFileInfo(QString::fromStdString(command->program)).isExecutable())
        return LoginItemStatus::notFound;
    return LoginItemStatus::enabled;
}

void set(bool enabled, const AppEnvironment& env, UserDefaults& defaults)
{
    if (!env.installed) throw LoginItemError(notAnApp);
    if (enabled)
        writeEntry(env);
    else
        removeEntry(env);
    // Reached only once the file has changed; a throw above leaves the earlier choice in place.
    defaults.setValue(optedOutKey, !enabled);
}

void ensureRegistered(const AppEnvironment& env, UserDefaults& defaults)
{
    if (!env.installed) return;
    if (defaults.boolValue(optedOutKey, false)) return;
    // An entry the user turned off outside this app is an opt-out too.
    if (const auto entry = readEntry(env); entry && isTurnedOff(*entry)) return;
    // With the opt-outs handled above, what is left to write is a missing entry or one whose
    // command no longer runs.
    const LoginItemStatus current = status(env);
    if (current == LoginItemStatus::enabled || current == LoginItemStatus::requiresApproval) return;
    try {
        writeEntry(env);
    } catch (const LoginItemError&) {
        // The next start tries again.
    }
}

}  // namespace lumetry::LoginItem
