#include "probe/linux/LockHolders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/base/PathParts.h"
#include "probe/FileDescriptor.h"
#include "probe/FileSource.h"
#include "probe/disk/MountId.h"
#include "probe/linux/ProcLink.h"
#include "probe/linux/ProcText.h"

namespace lumetry::LockHolders {

namespace {

// A device as /proc/locks and fdinfo spell it: "fe:01", hexadecimal.
std::string spelled(unsigned int major, unsigned int minor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02x:%02x", major, minor);
    return text;
}

// The file as /proc spells the device of its locks, ":" and its inode
// number. The kernel names the device of the file's mount, where a btrfs
// subvolume's files give another as theirs: both are taken.
std::vector<std::string> spellingsOf(int fd, const struct stat& st, const std::string& proc)
{
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::vector<std::string> spellings{spelled(major(st.st_dev), minor(st.st_dev)) + inode};
    std::string mounts;
    const std::optional<std::uint64_t> mount = MountId::at(fd, "");
    if (!mount || !FileSource().read(proc + "/self/mountinfo", mounts)) return spellings;
    std::size_t pos = 0;
    while (pos < mounts.size()) {
        const std::string_view line = ProcText::nextLine(mounts, pos);
        if (ProcText::number(ProcText::word(line, 0)) != *mount) continue;
        const std::string_view device = ProcText::word(line, 2);
        const std::size_t colon = device.find(':');
        const auto majorNumber = ProcText::number(device.substr(0, colon));
        const auto minorNumber =
            colon == std::string_view::npos ? std::nullopt : ProcText::number(device.substr(colon + 1));
        if (majorNumber && minorNumber) {
            std::string kernels = spelled(unsigned(*majorNumber), unsigned(*minorNumber)) + inode;
            if (kernels != spellings.front()) spellings.push_back(std::move(kernels));
        }
        break;
    }
    return spellings;
}

// Whether a lock of `type` over bytes `start` to `end` ("EOF": all that
// follow) stands in the way of `tried`: an flock only of an flock, and a
// byte only of a process's or an open file description's lock over it.
bool standsInTheWay(std::string_view type, std::string_view start, std::string_view end, const Tried& tried)
{
    if (!tried.byte) return type == "FLOCK";
    if (type != "POSIX" && type != "OFDLCK") return false;
    const std::optional<std::uint64_t> first = ProcText::number(start);
    const std::optional<std::uint64_t> last =
        end == "EOF" ? std::optional<std::uint64_t>(UINT64_MAX) : ProcText::number(end);
    // A range /proc spells in a way not known here is taken as in the way.
    if (!first || !last) return true;
    const auto byte = std::uint64_t(*tried.byte);
    return *first <= byte && byte <= *last;
}

// The pid a line of /proc/locks (or an fdinfo "lock:" line without its
// label) gives for a lock held on the file that stands in the way of
// `tried`, 0 where it names none; none for any other line. A waiter's line
// ("1: -> FLOCK ...") has its fields one further on, so it is never taken
// for a holder's.
std::optional<std::int64_t> lockOn(std::string_view line, const std::vector<std::string>& spellings, const Tried& tried)
{
    const std::string_view file = ProcText::word(line, 5);
    if (std::find(spellings.begin(), spellings.end(), file) == spellings.end()) return std::nullopt;
    if (!standsInTheWay(ProcText::word(line, 1), ProcText::word(line, 6), ProcText::word(line, 7), tried))
        return std::nullopt;
    const std::optional<std::int64_t> pid = ProcText::signedNumber(ProcText::word(line, 4));
    return pid && *pid > 0 ? *pid : 0;
}

// The process `pid` as a holder; none when it is gone.
std::optional<Holder> holderOf(pid_t pid, const std::string& proc)
{
    std::string status;
    if (!FileSource().read(proc + "/" + std::to_string(pid) + "/status", status)) return std::nullopt;
    Holder holder{.pid = pid, .program = programOf(pid, proc)};
    std::size_t pos = 0;
    while (pos < status.size()) {
        const std::string_view line = ProcText::nextLine(status, pos);
        if (!line.starts_with("Uid:")) continue;
        // Real, effective, saved and file system user: the effective one acts.
        if (const auto user = ProcText::number(ProcText::word(line, 2))) holder.user = uid_t(*user);
        break;
    }
    return holder;
}

// The processes that hold a lock on the file through a descriptor of theirs,
// other than `named`: those whose fdinfo this process may read.
std::vector<Holder> describedHolders(const std::vector<std::string>& spellings, const Tried& tried,
                                     const std::vector<Holder>& named, const std::string& proc)
{
    std::vector<Holder> holders;
    const FileSource files;
    std::vector<std::string> processes, descriptors;
    if (!files.list(proc, processes)) return holders;
    std::string info;
    for (const std::string& name : processes) {
        const std::optional<std::uint64_t> pid = ProcText::number(name);
        if (!pid || std::to_string(*pid) != name) continue;
        if (std::any_of(named.begin(), named.end(), [&](const Holder& h) { return std::uint64_t(h.pid) == *pid; }))
            continue;
        const std::string folder = proc + "/" + name + "/fdinfo";
        if (!files.list(folder, descriptors)) continue;
        bool holds = false;
        for (const std::string& fd : descriptors) {
            if (holds || !files.read(folder + "/" + fd, info)) continue;
            std::size_t pos = 0;
            while (pos < info.size() && !holds) {
                const std::string_view line = ProcText::nextLine(info, pos);
                holds = line.starts_with("lock:") && lockOn(line.substr(5), spellings, tried).has_value();
            }
        }
        if (!holds) continue;
        if (std::optional<Holder> holder = holderOf(pid_t(*pid), proc)) holders.push_back(std::move(*holder));
    }
    return holders;
}

}  // namespace

std::vector<Holder> of(const std::string& path, Tried tried, const std::string& proc)
{
    std::vector<Holder> holders;
    const FileDescriptor fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return holders;
    const std::vector<std::string> spellings = spellingsOf(fd.get(), st, proc);
    std::string locks;
    if (!FileSource().read(proc + "/locks", locks)) return holders;
    // A lock tied to no process (an open file description's), or to one that
    // has ended (one that took an flock and left it to a child it started,
    // as flock(1) does), is held by whoever has a descriptor it was taken
    // through.
    bool untied = false;
    std::size_t pos = 0;
    while (pos < locks.size()) {
        const std::optional<std::int64_t> pid = lockOn(ProcText::nextLine(locks, pos), spellings, tried);
        if (!pid) continue;
        std::optional<Holder> holder = *pid > 0 ? holderOf(pid_t(*pid), proc) : std::nullopt;
        if (holder)
            holders.push_back(std::move(*holder));
        else
            untied = true;
    }
    if (untied) {
        std::vector<Holder> described = describedHolders(spellings, tried, holders, proc);
        if (described.empty()) described.push_back(Holder{});
        holders.insert(holders.end(), described.begin(), described.end());
    }
    return holders;
}

std::string programOf(pid_t pid, const std::string& proc)
{
    std::string target;
    if (!FileSource().readLink(proc + "/" + std::to_string(pid) + "/exe", target)) return {};
    return std::string(PathParts::fileName(ProcLink::withoutDeleted(target)));
}

std::string userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "user " + std::to_string(uid);
}

std::optional<uid_t> anotherUser(const std::vector<Holder>& holders)
{
    for (const Holder& holder : holders)
        if (holder.user && *holder.user != ::geteuid()) return holder.user;
    return std::nullopt;
}

}  // namespace lumetry::LockHolders
