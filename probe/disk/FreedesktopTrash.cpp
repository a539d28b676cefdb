#include "probe/disk/FreedesktopTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "core/base/PathParts.h"
#include "core/base/Utf8.h"
#include "probe/FileSource.h"
#include "probe/FilesUser.h"
#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"
#include "probe/disk/MountId.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/RemoveTree.h"
#include "probe/disk/WriteAll.h"

namespace lumetry {

namespace {

using PathParts::fileName;
using PathParts::parent;

// Opens (creating with mode 0700 when missing) `name` inside `dirFd` as a
// folder, never through a link.
FileDescriptor openFolder(int dirFd, const char* name, bool create)
{
    FileDescriptor fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd && errno == ENOENT && create) {
        if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) return fd;
        fd.reset(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return fd;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// A mount's trash records where an item was relative to the mount's top, so
// that it can be restored wherever the disk is mounted next; the home trash
// records absolute paths.
std::string recordedPath(const std::string& original, const std::string& top)
{
    if (top.empty()) return original;
    if (const auto below = PathParts::below(original, top)) return std::string(*below);
    return original;
}

constexpr const char* noTrashThere = "Lumetry couldn't find a Trash on that disk";
constexpr const char* trashNotAFolder = "The Trash folder there is a link or a file, so Lumetry left it alone";

// The change the move found, when what took the item's place couldn't go back.
constexpr std::string_view leftInTheTrash =
    "It changed on disk while Lumetry was checking it, and Lumetry couldn't put back what took its place: it is in "
    "the Trash";

std::string trashPlaceNotAFolder(const std::string& dataHome)
{
    return "Your Trash belongs in " + dataHome + ", which isn't a folder, so Lumetry left it alone";
}

// Trash names carry ".trashinfo" (and maybe ".N") within the file system's
// limit on a name: a longer name is cut, at a character boundary, keeping a
// short extension. Uniqueness comes from the caller's numbered retries.
std::string storedName(const std::string& name, int attempt)
{
    const std::string number = attempt == 1 ? "" : "." + std::to_string(attempt);
    constexpr std::size_t infoSuffix = 10;  // ".trashinfo"
    const std::size_t room = NAME_MAX - infoSuffix - number.size();
    if (name.size() <= room) return name + number;
    std::string extension;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16) extension = name.substr(dot);
    return name.substr(0, Utf8::cutBefore(name, room - extension.size())) + number + extension;
}

// A folder moved into another has its ".." rewritten, which needs write
// access to the folder itself: the user's own read-only folder (Go makes its
// module cache so) is given it for the move and has its own mode back after,
// wherever it ended up. Changed through the item held, never by its name.
class WritableWhileMoved {
public:
    explicit WritableWhileMoved(const OpenedItem& item) : held_("/proc/self/fd/" + std::to_string(item.fd()))
    {
        const struct stat& st = item.status();
        if (!S_ISDIR(st.st_mode) || st.st_uid != filesUser() || (st.st_mode & S_IWUSR)) return;
        mode_ = st.st_mode & 07777;
        changed_ = ::chmod(held_.c_str(), *mode_ | S_IWUSR) == 0;
    }
    ~WritableWhileMoved()
    {
        if (changed_) ::chmod(held_.c_str(), *mode_);
    }
    WritableWhileMoved(const WritableWhileMoved&) = delete;
    WritableWhileMoved& operator=(const WritableWhileMoved&) = delete;

private:
    std::string held_;
    std::optional<mode_t> mode_;
    bool changed_ = false;
};

}  // namespace

FreedesktopTrash::FreedesktopTrash(std::string dataHome, uid_t uid) : dataHome_(std::move(dataHome)), uid_(uid) {}

std::string FreedesktopTrash::encodePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A link or a file in place of a trash folder is never written through,
// nor is a folder made beside it.
FreedesktopTrash::Blocked FreedesktopTrash::Blocked::opening(int error)
{
    if (error == ENOTDIR || error == ELOOP) return {trashNotAFolder, true};
    return {systemErrorText(error)};
}

std::optional<FreedesktopTrash::Place> FreedesktopTrash::openParts(Place place, FileDescriptor trash, Make make,
                                                                   Blocked& blocked)
{
    const auto blockedBy = [&](int error) {
        blocked = Blocked::opening(error);
        return std::nullopt;
    };
    // Both parts are looked at before either is made: a file or a link in
    // place of one leaves the trash as it was.
    place.filesFd = openFolder(trash.get(), "files", false);
    if (!place.filesFd && errno != ENOENT) return blockedBy(errno);
    place.infoFd = openFolder(trash.get(), "info", false);
    if (!place.infoFd && errno != ENOENT) return blockedBy(errno);
    if (make == Make::no) return place;
    if (!place.filesFd) place.filesFd = openFolder(trash.get(), "files", true);
    if (!place.filesFd) return blockedBy(errno);
    if (!place.infoFd) place.infoFd = openFolder(trash.get(), "info", true);
    if (!place.infoFd) return blockedBy(errno);
    return place;
}

std::optional<std::string> FreedesktopTrash::refusal(const OpenedItem& item, const std::string& originalPath) const
{
    Blocked blocked;
    if (placeFor(item, originalPath, Make::no, blocked) || !blocked.refused) return std::nullopt;
    return blocked.why;
}

bool FreedesktopTrash::homeTrashWithin(const std::string& folder) const
{
    if (dataHome_.empty()) return false;
    // Its real spelling: the part that exists resolved, and the rest, which
    // no link can change while it isn't there, as written.
    std::string existing = PathParts::normalised(PathParts::child(dataHome_, "Trash"));
    std::string rest;
    char real[PATH_MAX];
    while (!::realpath(existing.c_str(), real)) {
        if (existing.empty() || existing == "/") return false;
        rest = rest.empty() ? std::string(fileName(existing)) : std::string(fileName(existing)) + "/" + rest;
        existing = std::string(parent(existing));
    }
    const std::string trash = rest.empty() ? std::string(real) : PathParts::child(real, rest);
    const std::string item = PathParts::normalised(folder);
    return trash == item || PathParts::below(trash, item).has_value();
}

std::optional<FreedesktopTrash::Place>
FreedesktopTrash::placeFor(const OpenedItem& item, const std::string& originalPath, Make make, Blocked& blocked) const
{
    const bool making = make == Make::yes;
    const dev_t device = item.device();
    // The top of a mounted file system can't be moved anywhere; no trash
    // folder is made for it.
    if (item.isMountTop()) {
        blocked = {systemErrorText(EBUSY)};
        return std::nullopt;
    }
    Place place;
    struct stat dataHomeStatus;
    const int dataHomeError = dataHome_.empty() || ::stat(dataHome_.c_str(), &dataHomeStatus) == 0 ? 0 : errno;
    // A data home that is a file where the home trash would take the item,
    // or that lies below a file, holds no Trash: said before anything is
    // moved, not found out by the move.
    if (!dataHome_.empty() && (dataHomeError == ENOTDIR ||
                               (dataHomeError == 0 && !S_ISDIR(dataHomeStatus.st_mode) &&
                                dataHomeStatus.st_dev == device && MountId::of(dataHome_.c_str()) == item.mount()))) {
        blocked = {trashPlaceNotAFolder(dataHome_), true};
        return std::nullopt;
    }
    // A new account may have no data home yet; the home trash lives there.
    if (!dataHome_.empty() && dataHomeError == ENOENT) {
        // Nothing in the way of a trash not made yet.
        if (!making) return place;
        // A failure shows in the checks that follow.
        makePrivateFolders(dataHome_);
    }
    // The home trash takes what a rename can reach: the same mount, not just
    // the same device (a bind mount shares the device, yet refuses renames).
    if (!dataHome_.empty() && ::stat(dataHome_.c_str(), &dataHomeStatus) == 0 && dataHomeStatus.st_dev == device &&
        MountId::of(dataHome_.c_str()) == item.mount()) {
        const FileDescriptor base(::open(dataHome_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!base) {
            blocked = {systemErrorText(errno)};
            return std::nullopt;
        }
        place.folder = PathParts::child(dataHome_, "Trash");
        FileDescriptor trash = openFolder(base.get(), "Trash", making);
        if (!trash && !making && errno == ENOENT) return place;
        if (!trash) {
            blocked = Blocked::opening(errno);
            return std::nullopt;
        }
        return openParts(std::move(place), std::move(trash), make, blocked);
    }

    // Another mount: its top folder is the highest parent still on the item's mount.
    std::string top(parent(originalPath));
    while (top != "/") {
        struct stat st;
        const std::string up(parent(top));
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device || MountId::of(up.c_str()) != item.mount()) break;
        top = up;
    }
    place.top = top;
    const FileDescriptor topFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd) {
        blocked = {systemErrorText(errno)};
        return std::nullopt;
    }
    const std::string uid = std::to_string(uid_);
    // A trash folder is used only when it is a real folder of this user on
    // the item's mount; anything else is passed over, never written into.
    const auto usable = [&](const FileDescriptor& fd) {
        struct stat st;
        return fd && ::fstat(fd.get(), &st) == 0 && st.st_uid == uid_ && st.st_dev == device &&
               MountId::at(fd.get(), "") == item.mount();
    };
    FileDescriptor trash;
    struct stat shared;
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const FileDescriptor sharedFd = openFolder(topFd.get(), ".Trash", false);
        if (sharedFd) {
            trash = openFolder(sharedFd.get(), uid.c_str(), making);
            // Not made yet: the move makes it, its own.
            if (!trash && !making && errno == ENOENT) return place;
            if (usable(trash)) {
                place.folder = PathParts::child(top, ".Trash/" + uid);
            } else {
                trash.reset();  // not ours: the mount's own .Trash-$uid instead
            }
        }
    }
    int error = 0;
    if (!trash) {
        const std::string own = ".Trash-" + uid;
        trash = openFolder(topFd.get(), own.c_str(), making);
        error = errno;
        if (!trash && !making && error == ENOENT) return place;
        if (usable(trash)) {
            place.folder = PathParts::child(top, own);
        } else if (trash) {
            trash.reset();
            error = -1;
        }
    }
    if (!trash) {
        // Another user's folder, a link or a file where the trash should be.
        blocked = Blocked::opening(error == -1 ? ENOTDIR : error);
        if (blocked.refused) blocked.why = noTrashThere;
        return std::nullopt;
    }
    return openParts(std::move(place), std::move(trash), make, blocked);
}

std::variant<std::string, FreedesktopTrash::Failure>
FreedesktopTrash::move(const OpenedItem& item, const std::string& originalPath, const StayCheck& mayStay) const
{
    Blocked blocked;
    auto place = placeFor(item, originalPath, Make::yes, blocked);
    if (!place) return Failure{blocked.why};

    const std::string info = "[Trash Info]\nPath=" + encodePath(recordedPath(originalPath, place->top)) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    std::string result;
    int error = 0;
    std::string stranded;  // where what took the item's place is now
    const WritableWhileMoved writable(item);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string name = storedName(item.name(), attempt);
        const std::string infoName = name + ".trashinfo";
        // The info file is claimed first and exclusively: it reserves the name.
        FileDescriptor infoFd(::openat(place->infoFd.get(), infoName.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd) {
            if (errno == EEXIST) continue;
            error = errno;
            break;
        }
        int writeError = writeAll(infoFd.get(), info);
        if (writeError == 0 && ::fsync(infoFd.get()) != 0) writeError = errno ? errno : EIO;
        infoFd.reset();
        if (writeError != 0) {
            error = writeError;
            ::unlinkat(place->infoFd.get(), infoName.c_str(), 0);
            break;
        }
        // The info file reserves the name; only a stray could be in the way.
        // What the rename took is judged where it landed: whatever else the
        // name held by then goes back.
        bool putBack = true;
        error = item.takeTo(place->filesFd.get(), name, putBack);
        if (!putBack) {
            stranded = PathParts::child(place->folder, "files/" + name);
            break;
        }
        if (error == 0) {
            result = place->folder + "/files/" + name;
            if (mayStay) {
                if (auto failure = putBackUnless(mayStay, item, *place, name, infoName)) return *failure;
            }
            break;
        }
        ::unlinkat(place->infoFd.get(), infoName.c_str(), 0);
        if (error == EEXIST) {
            error = 0;
            continue;  // a stray file without its info: take the next name
        }
        break;
    }
    place.reset();
    if (!result.empty()) return result;
    // Left in the Trash with its info, where trash tools can restore it.
    if (!stranded.empty()) {
        std::string message(leftInTheTrash);
        message.append(", at ").append(stranded);
        return Failure{std::move(message), false};
    }
    // Nothing was taken, or what was went back: the disk is as it was.
    if (error == ESTALE) return Failure{std::string(NestedCheck::changed), true};
    return Failure{systemErrorText(error ? error : EEXIST)};
}

std::optional<FreedesktopTrash::Failure> FreedesktopTrash::putBackUnless(const StayCheck& mayStay,
                                                                         const OpenedItem& item, const Place& place,
                                                                         const std::string& name,
                                                                         const std::string& infoName)
{
    // The kernel's own spelling of the files folder, which no link changes.
    // A spelling cut short would be checked in the wrong place.
    std::string files;
    std::optional<std::string> refusal;
    if (!FileSource().readLink("/proc/self/fd/" + std::to_string(place.filesFd.get()), files) || files.empty()) {
        refusal = "Lumetry couldn't find where it went in the Trash";
    } else {
        refusal = mayStay(PathParts::child(files, name));
    }
    if (!refusal) return std::nullopt;
    // Only the item held goes back, and never over what took its name meanwhile.
    bool returned = true;
    const int error = item.bringBack(place.filesFd.get(), name, returned);
    if (error != 0) {
        // Left in the Trash with its info, where trash tools can still restore it.
        const std::string why = error == ESTALE ? "something else took its place there" : systemErrorText(error);
        return Failure{*refusal + ", and Lumetry couldn't put it back: " + why, false};
    }
    ::unlinkat(place.infoFd.get(), infoName.c_str(), 0);
    return Failure{*refusal, true};
}

bool FreedesktopTrash::isTrashedItem(const std::string& path)
{
    // Exactly TRASH/files/NAME: a trailing slash is no spelling of it.
    if (path.empty() || path[0] != '/' || path.back() == '/') return false;
    const std::string name(fileName(path));
    const std::string files(parent(path));
    if (name.empty() || name == "." || name == ".." || fileName(files) != "files") return false;
    const std::string trash(parent(files));
    const std::string_view trashName = fileName(trash);
    const bool trashFolder =
        trashName == "Trash" || trashName.starts_with(".Trash-") || fileName(parent(trash)) == ".Trash";
    if (!trashFolder) return false;
    struct stat st;
    const std::string info = trash + "/info/" + name + ".trashinfo";
    return ::lstat(path.c_str(), &st) == 0 && ::lstat(info.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FreedesktopTrash::erase(const std::string& path)
{
    if (!isTrashedItem(path)) return false;
    // The trash may be reached through a linked folder (a linked data home,
    // say); the item is then opened at its real place, following nothing more.
    char real[PATH_MAX];
    if (!::realpath(std::string(parent(path)).c_str(), real)) return false;
    const std::string files = real;
    const std::string itemPath = PathParts::child(files, fileName(path));
    if (!isTrashedItem(itemPath)) return false;
    int error = 0;
    auto item = OpenedItem::open(itemPath, error);
    if (!item) return false;
    // A bind mount inside (of the user's documents, say) would be emptied
    // through it: such an item is left whole.
    if (item->isMountTop() || RemoveTree::holdsOtherMount(item->parentFd(), item->name())) return false;
    if (RemoveTree::removeAt(*item) != 0) return false;
    const std::string trash(parent(files));
    const std::string info = trash + "/info/" + item->name() + ".trashinfo";
    if (::unlink(info.c_str()) != 0 && errno != ENOENT) return false;
    // A mount's own trash folder that is left empty goes too; the home trash stays.
    if (fileName(trash).starts_with(".Trash-") || fileName(parent(trash)) == ".Trash") {
        ::rmdir(files.c_str());
        ::rmdir((trash + "/info").c_str());
        ::rmdir(trash.c_str());
    }
    return true;
}

}  // namespace lumetry
