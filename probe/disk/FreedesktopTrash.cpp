#include "probe/disk/FreedesktopTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "probe/PrivateFolders.h"
#include "probe/SystemError.h"
#include "probe/disk/MountId.h"
#include "probe/disk/PathText.h"
#include "probe/disk/RemoveTree.h"
#include "probe/disk/WriteAll.h"

namespace lumetry {

namespace {

using PathText::baseOf;
using PathText::parentOf;

// Opens (creating with mode 0700 when missing) `name` inside `dirFd` as a
// folder, never through a link.
int openFolder(int dirFd, const char* name, bool create)
{
    int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) return -1;
        fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

void closeFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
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
    if (top == "/") return original.substr(1);
    if (original.size() > top.size() + 1 && original.starts_with(top) && original[top.size()] == '/') {
        return original.substr(top.size() + 1);
    }
    return original;
}

// 0 or the errno of a rename that never replaces what is at `to`.
int renameNoReplace(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Some network file systems can't promise that. The name is already
    // reserved by its info file, so only a stray could be in the way.
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

constexpr const char* noTrashThere = "Lumetry couldn't find a Trash on that disk";

// A trash folder (or its files/ or info/) that is a link or a file is never
// written through.
std::string folderError(int error)
{
    if (error == ENOTDIR || error == ELOOP) return "The Trash folder there is a link or a file, so Lumetry left it alone";
    return systemErrorText(error);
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
    std::size_t cut = room - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + number + extension;
}

}  // namespace

FreedesktopTrash::FreedesktopTrash(std::string dataHome, uid_t uid) : dataHome_(std::move(dataHome)), uid_(uid) {}

std::string FreedesktopTrash::encodePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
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

// Opens files/ and info/ of the trash folder `trash` (closed here) into `place`.
std::optional<FreedesktopTrash::Place> FreedesktopTrash::openParts(Place place, int trash, std::string& why)
{
    place.filesFd = openFolder(trash, "files", true);
    place.infoFd = openFolder(trash, "info", true);
    const int error = errno;
    ::close(trash);
    if (place.filesFd < 0 || place.infoFd < 0) {
        closeFd(place.filesFd);
        closeFd(place.infoFd);
        why = folderError(error);
        return std::nullopt;
    }
    return place;
}

std::optional<FreedesktopTrash::Place> FreedesktopTrash::placeFor(const OpenedItem& item,
                                                                  const std::string& originalPath,
                                                                  std::string& why) const
{
    const dev_t device = item.status().st_dev;
    // The top of a mounted file system can't be moved anywhere; no trash
    // folder is made for it.
    if (item.isMountTop()) {
        why = systemErrorText(EBUSY);
        return std::nullopt;
    }
    Place place;
    struct stat dataHomeStatus;
    // A new account may have no data home yet; the home trash lives there.
    if (!dataHome_.empty() && ::stat(dataHome_.c_str(), &dataHomeStatus) != 0 && errno == ENOENT) {
        // A failure shows in the checks that follow.
        makePrivateFolders(dataHome_);
    }
    // The home trash takes what a rename can reach: the same mount, not just
    // the same device (a bind mount shares the device, yet refuses renames).
    if (!dataHome_.empty() && ::stat(dataHome_.c_str(), &dataHomeStatus) == 0 &&
        dataHomeStatus.st_dev == device && MountId::of(dataHome_.c_str()) == item.mount()) {
        const int base = ::open(dataHome_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base < 0) {
            why = systemErrorText(errno);
            return std::nullopt;
        }
        int trash = openFolder(base, "Trash", true);
        const int error = errno;
        ::close(base);
        if (trash < 0) {
            why = folderError(error);
            return std::nullopt;
        }
        place.folder = dataHome_ + "/Trash";
        return openParts(std::move(place), trash, why);
    }

    // Another mount: its top folder is the highest parent still on the item's mount.
    std::string top = parentOf(originalPath);
    while (top != "/") {
        struct stat st;
        const std::string up = parentOf(top);
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device || MountId::of(up.c_str()) != item.mount()) break;
        top = up;
    }
    place.top = top;
    const int topFd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd < 0) {
        why = systemErrorText(errno);
        return std::nullopt;
    }
    const std::string uid = std::to_string(uid_);
    // A trash folder is used only when it is a real folder of this user on
    // the item's mount; anything else is passed over, never written into.
    const auto usable = [&](int fd) {
        struct stat st;
        return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == uid_ && st.st_dev == device &&
               MountId::at(fd, "") == item.mount();
    };
    int trash = -1;
    struct stat shared;
    if (::fstatat(topFd, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX)) {
        const int sharedFd = openFolder(topFd, ".Trash", false);
        if (sharedFd >= 0) {
            trash = openFolder(sharedFd, uid.c_str(), true);
            ::close(sharedFd);
            if (usable(trash)) {
                place.folder = (top == "/" ? "" : top) + "/.Trash/" + uid;
            } else {
                closeFd(trash);  // not ours: the mount's own .Trash-$uid instead
            }
        }
    }
    int error = 0;
    if (trash < 0) {
        const std::string own = ".Trash-" + uid;
        trash = openFolder(topFd, own.c_str(), true);
        error = errno;
        if (trash >= 0 && usable(trash)) {
            place.folder = (top == "/" ? "" : top) + "/" + own;
        } else if (trash >= 0) {
            closeFd(trash);
            error = -1;
        }
    }
    ::close(topFd);
    if (trash < 0) {
        // Another user's folder, a link or a file where the trash should be.
        why = error == -1 || error == ENOTDIR || error == ELOOP ? noTrashThere : systemErrorText(error);
        return std::nullopt;
    }
    return openParts(std::move(place), trash, why);
}

std::variant<std::string, FreedesktopTrash::Failure> FreedesktopTrash::move(const OpenedItem& item,
                                                                             const std::string& originalPath) const
{
    std::string why;
    auto place = placeFor(item, originalPath, why);
    if (!place) return Failure{why};

    const std::string info =
        "[Trash Info]\nPath=" + encodePath(recordedPath(originalPath, place->top)) + "\nDeletionDate=" + deletionDate() + "\n";
    std::string result;
    int error = 0;
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string name = storedName(item.name(), attempt);
        const std::string infoName = name + ".trashinfo";
        // The info file is claimed first and exclusively: it reserves the name.
        const int infoFd = ::openat(place->infoFd, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (infoFd < 0) {
            if (errno == EEXIST) continue;
            error = errno;
            break;
        }
        int writeError = writeAll(infoFd, info);
        if (writeError == 0 && ::fsync(infoFd) != 0) writeError = errno ? errno : EIO;
        ::close(infoFd);
        if (writeError != 0) {
            error = writeError;
            ::unlinkat(place->infoFd, infoName.c_str(), 0);
            break;
        }
        if (!item.unchanged()) {
            error = ESTALE;
            ::unlinkat(place->infoFd, infoName.c_str(), 0);
            break;
        }
        error = renameNoReplace(item.parentFd(), item.name().c_str(), place->filesFd, name.c_str());
        if (error == 0) {
            result = place->folder + "/files/" + name;
            break;
        }
        ::unlinkat(place->infoFd, infoName.c_str(), 0);
        if (error == EEXIST) {
            error = 0;
            continue;  // a stray file without its info: take the next name
        }
        break;
    }
    ::close(place->filesFd);
    ::close(place->infoFd);
    if (!result.empty()) return result;
    if (error == ESTALE) return Failure{"It changed on disk while Lumetry was checking it"};
    return Failure{systemErrorText(error ? error : EEXIST)};
}

bool FreedesktopTrash::isTrashedItem(const std::string& path)
{
    if (path.empty() || path[0] != '/') return false;
    const std::string name = baseOf(path);
    const std::string files = parentOf(path);
    if (name.empty() || name == "." || name == ".." || baseOf(files) != "files") return false;
    const std::string trash = parentOf(files);
    const std::string trashName = baseOf(trash);
    const bool trashFolder = trashName == "Trash" || trashName.rfind(".Trash-", 0) == 0 ||
                             baseOf(parentOf(trash)) == ".Trash";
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
    if (!::realpath(parentOf(path).c_str(), real)) return false;
    const std::string files = real;
    const std::string itemPath = files + "/" + baseOf(path);
    if (!isTrashedItem(itemPath)) return false;
    int error = 0;
    auto item = OpenedItem::open(itemPath, error);
    if (!item) return false;
    // A bind mount inside (of the user's documents, say) would be emptied
    // through it: such an item is left whole.
    if (item->isMountTop() || RemoveTree::holdsOtherMount(item->parentFd(), item->name())) return false;
    if (RemoveTree::removeAt(item->parentFd(), item->name(), item->status().st_dev) != 0) return false;
    const std::string trash = parentOf(files);
    const std::string info = trash + "/info/" + item->name() + ".trashinfo";
    if (::unlink(info.c_str()) != 0 && errno != ENOENT) return false;
    // A mount's own trash folder that is left empty goes too; the home trash stays.
    if (baseOf(trash).rfind(".Trash-", 0) == 0 || baseOf(parentOf(trash)) == ".Trash") {
        ::rmdir(files.c_str());
        ::rmdir((trash + "/info").c_str());
        ::rmdir(trash.c_str());
    }
    return true;
}

}  // namespace lumetry
