#include "app/live/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/live/DesktopEntry.h"
#include "app/live/UserDefaults.h"

namespace lumetry::LoginItem {
namespace {

const char* notAnApp = "Lumetry isn't running as an app";

// The program named by an Exec line we wrote: the first quoted argument.
QString execProgram(const QString& exec)
{
    if (!exec.startsWith('"')) return exec.section(' ', 0, 0);
    QString out;
    for (qsizetype i = 1; i < exec.size(); ++i) {
        QChar c = exec[i];
        if (c == '\\' && i + 1 < exec.size()) {
            out += exec[++i];
            continue;
        }
        if (c == '"') break;
        if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        out += c;
    }
    return out;
}

// The desktop's start-up settings turn an entry off rather than remove it.
bool isTurnedOff(const QHash<QString, QString>& keys)
{
    return keys.value("Hidden") == "true" || keys.value("X-GNOME-Autostart-enabled") == "false";
}

void writeEntry(const AppEnvironment& env)
{
    const QString path = entryPath(env);
    if (!QDir().mkpath(QFileInfo(path).path())) {
        throw LoginItemError("Couldn't create the folder " + QFileInfo(path).path().toStdString());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw LoginItemError(file.errorString().toStdString());
    file.write(entryText(env.executablePath).toUtf8());
    if (!file.commit()) throw LoginItemError(file.errorString().toStdString());
}

void removeEntry(const AppEnvironment& env)
{
    QFile file(entryPath(env));
    if (file.exists() && !file.remove()) throw LoginItemError(file.errorString().toStdString());
}

}  // namespace

QString entryPath(const AppEnvironment& env)
{
    return env.configHome + "/autostart/" + AppEnvironment::desktopFileName;
}

QString entryText(const QString& executablePath)
{
    return QString("[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Lumetry\n"
                   "Exec=%1\n"
                   "Icon=lumetry\n"
                   "Terminal=false\n"
                   "X-GNOME-Autostart-enabled=true\n")
        .arg(DesktopEntry::escapeValue(DesktopEntry::quoteExecArgument(executablePath)));
}

LoginItemStatus status(const AppEnvironment& env)
{
    if (!env.installed) return LoginItemStatus::notFound;
    const auto keys = DesktopEntry::read(entryPath(env));
    if (!keys) return LoginItemStatus::notRegistered;
    if (isTurnedOff(*keys)) return LoginItemStatus::notRegistered;
    const QString program = execProgram(keys->value("Exec"));
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) return LoginItemStatus::notFound;
    return LoginItemStatus::enabled;
}

void set(bool enabled, const AppEnvironment& env, UserDefaults& defaults)
{
    if (!env.installed) throw LoginItemError(notAnApp);
    if (enabled)
        writeEntry(env);
    else
        removeEntry(env);
    defaults.setValue(optedOutKey, !enabled);
}

void ensureRegistered(const AppEnvironment& env, UserDefaults& defaults)
{
    if (!env.installed) return;
    if (defaults.boolValue(optedOutKey, false)) return;
    // An entry the user turned off outside this app is an opt-out too.
    if (const auto keys = DesktopEntry::read(entryPath(env)); keys && isTurnedOff(*keys)) return;
    const LoginItemStatus current = status(env);
    if (current == LoginItemStatus::enabled || current == LoginItemStatus::requiresApproval) return;
    try {
        writeEntry(env);
    } catch (const LoginItemError&) {
        // The next start tries again.
    }
}

}  // namespace lumetry::LoginItem
