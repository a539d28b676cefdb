#include "app/live/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QMetaType>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "probe/AppDataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/OwnerOnly.h"
#include "probe/PrivateFolders.h"
#include "probe/RenameNoReplace.h"
#include "probe/linux/LockHolders.h"

namespace lumetry {
namespace {

bool parseJson(const QByteArray& bytes, QSettings::SettingsMap& map)
{
    if (bytes.trimmed().isEmpty()) return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) map.insert(it.key(), it.value().toVariant());
    return true;
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) { return parseJson(device.readAll(), map); }

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
    return format;
}

enum class FileState { usable, damaged, unreadable };

struct Look {
    FileState state = FileState::usable;
    std::string why;  // for an unreadable file
};

// Reads the file the way nothing can block: anything but a regular file is
// refused before it is opened, and the open itself never waits for a writer,
// in case a pipe took the file's place in between.
Look look(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        if (errno == ENOENT) return {};
        return {FileState::unreadable, std::strerror(errno)};
    }
    if (!S_ISREG(st.st_mode)) return {FileState::unreadable, "it is not a regular file"};
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? Look{} : Look{FileState::unreadable, std::strerror(errno)};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {FileState::unreadable, "it is not a regular file"};
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return {FileState::unreadable, std::strerror(errno)};
        }
        bytes.append(buffer, n);
    }
    QSettings::SettingsMap ignored;
    return {parseJson(bytes, ignored) ? FileState::usable : FileState::damaged, {}};
}

// Renames the file to "<name>.unreadable-<local time>", with a count added
// while that name is taken; never replaces anything. The new name, or none.
std::optional<QByteArray> keepAside(const QByteArray& path, int& error)
{
    const QByteArray stem = path + ".unreadable-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toLatin1();
    for (int n = 1; n <= 100; ++n) {
        const QByteArray to = n == 1 ? stem : stem + "-" + QByteArray::number(n);
        error = renameNoReplace(AT_FDCWD, path.constData(), AT_FDCWD, to.constData());
        if (error == 0) return to;
        if (error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

QString UserDefaults::standardPath()
{
    // In the config home the rest of the program names, the one the removal
    // rules keep; Qt's own lookup takes a relative $XDG_CONFIG_HOME.
    return QString::fromLocal8Bit(AppDataFolder::configHome()) + "/Lumetry/Lumetry.json";
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* defaults = new UserDefaults(standardPath());
    return *defaults;
}

UserDefaults::UserDefaults(const QString& filePath) : path_(filePath)
{
    keepPrivate();
    if (fileUsable()) settings_ = std::make_unique<QSettings>(path_, jsonFormat());
}

// Qt keeps a lock file beside the settings while it writes them: whoever else
// may enter their folder may hold that lock and stall every save after it.
// So the folder and the file are the user's alone, also when a restore or a
// hand left them open, and a file Qt has just made with the umask's mode.
void UserDefaults::keepPrivate() const
{
    const std::string file = QFile::encodeName(path_).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(path_).absolutePath()).toStdString();
    struct stat st {};
    const bool wasOpen = ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                         !OwnerOnly::is(st.st_mode);
    int error = makePrivateFolders(folder);
    if (error == 0) error = OwnerOnly::makeAt(folder);
    if (error == 0) error = OwnerOnly::makeAt(file);
    if (error == 0) dropLocksOfOthers(wasOpen);
    if (error != 0)
        std::cerr << "Lumetry couldn't make its settings in " << file << " private (" << std::strerror(error) << ").\n";
}

// Qt's lock beside the settings, and the one it takes to remove a stale one,
// are Qt's to keep while a process of ours holds them; a holder of ours
// removes its own as it lets go. One left behind that someone else holds,
// or that anyone may have opened while the folder was open to them, would
// stall every save after it: it is removed, and Qt makes a new one nobody
// else can open.
void UserDefaults::dropLocksOfOthers(bool folderWasOpen) const
{
    for (const QString& lock : {path_ + ".lock", path_ + ".lock.rmlock"}) {
        const QByteArray name = QFile::encodeName(lock);
        struct stat seen {};
        if (::lstat(name.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid()) continue;
        const std::vector<LockHolders::Holder> holders = LockHolders::of(name.toStdString());
        if (!LockHolders::heldBySomeoneElse(holders) && !(folderWasOpen && holders.empty())) continue;
        // Only the file looked at: one a Lumetry of ours has made since is its own.
        struct stat now {};
        if (::lstat(name.constData(), &now) == 0 && now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
            ::unlink(name.constData());
    }
}

// Whether Qt may take its lock to save now. A process of ours holding it is
// waited for a moment at most, so a save never stalls the window; what waits
// is then saved with the next change, and standard error says who holds it.
bool UserDefaults::lockFree() const
{
    const QString lock = path_ + ".lock";
    QLockFile probe(lock);
    if (probe.tryLock(lockWaitMs)) {
        probe.unlock();
        return true;
    }
    // Qt's own lock then fails at once as well, and nothing is written.
    if (probe.error() != QLockFile::LockFailedError) return true;
    const std::string holder = LockHolders::described(LockHolders::of(QFile::encodeName(lock).toStdString()));
    std::cerr << "Lumetry couldn't save its settings: " << QFile::encodeName(lock).constData() << " is locked by "
              << (holder.empty() ? "a program that didn't let go" : holder)
              << "; your changes are saved with the next one once it lets go.\n";
    return false;
}

void UserDefaults::save()
{
    if (!settings_) return;
    if (!waiting_.empty()) {
        keepPrivate();
        if (!lockFree()) return;
        for (auto it = waiting_.cbegin(); it != waiting_.cend(); ++it) {
            if (it->second)
                settings_->setValue(it->first, *it->second);
            else
                settings_->remove(it->first);
        }
        waiting_.clear();
    }
    settings_->sync();
    keepPrivate();
}

UserDefaults::~UserDefaults() = default;

// True when the file is absent or holds valid settings, also once a damaged
// one has been moved out of the way; says on standard error what it did.
bool UserDefaults::fileUsable() const
{
    const QByteArray path = QFile::encodeName(path_);
    Look found = look(path);
    if (found.state == FileState::usable) return true;
    if (found.state == FileState::damaged) {
        int error = 0;
        if (const std::optional<QByteArray> kept = keepAside(path, error)) {
            std::cerr << "Lumetry couldn't read its settings in " << path.constData() << "; kept that file as "
                      << kept->constData() << " and started with fresh settings.\n";
            return true;
        }
        found.why = std::string("it couldn't be kept under a new name: ") + std::strerror(error);
    }
    std::cerr << "Lumetry couldn't read its settings in " << path.constData() << " (" << found.why
              << "); left it as it is, and changes made now won't be saved.\n";
    return false;
}

// A file damaged or replaced while we run is never written over either:
// from then on the settings live in memory only.
void UserDefaults::beforeChange()
{
    if (!settings_ || fileUsable()) return;
    for (const QString& key : settings_->allKeys()) unsaved_.insert(key, settings_->value(key));
    for (auto it = waiting_.cbegin(); it != waiting_.cend(); ++it) {
        if (it->second)
            unsaved_.insert(it->first, *it->second);
        else
            unsaved_.remove(it->first);
    }
    waiting_.clear();
    settings_.reset();  // every change Qt holds was synced, so nothing is written on the way out
}

QVariant UserDefaults::value(const QString& key) const
{
    if (const auto it = waiting_.find(key); it != waiting_.end()) return it->second.value_or(QVariant());
    return settings_ ? settings_->value(key) : unsaved_.value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    beforeChange();
    if (!settings_) {
        unsaved_.insert(key, value);
        return;
    }
    waiting_[key] = value;
    save();
}

void UserDefaults::remove(const QString& key)
{
    beforeChange();
    if (!settings_) {
        unsaved_.remove(key);
        return;
    }
    waiting_[key] = std::nullopt;
    save();
}

bool UserDefaults::isBoolFalse(const QString& key) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::Bool && !v.toBool();
}

bool UserDefaults::boolValue(const QString& key, bool fallback) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::Bool ? v.toBool() : fallback;
}

QString UserDefaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

void UserDefaults::sync() { save(); }

}  // namespace lumetry
