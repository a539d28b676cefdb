#include "probe/linux/LockHolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "core/base/PathParts.h"
#include "probe/FileDescriptor.h"
#include "probe/FileSource.h"
#include "probe/UserName.h"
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
std::vector<std::string> spellingsOf(int fd, const struct stat& st, const std::string& proc, const FileSource& files)
{
    const std::string inode = ":" + std::to_string(st.st_ino);
    std::vector<std::string> spellings{spelled(major(st.st_dev), minor(st.st_dev)) + inode};
    std::string mounts;
    const std::optional<std::uint64_t> mount = MountId::at(fd, "");
    if (!mount || !files.read(proc + "/self/mountinfo", mounts)) return spellings;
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
    if (tried.everyLock) return type == "FLOCK" || type == "POSIX" || type == "OFDLCK";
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

// A lock as /proc spells it from its type to its range, without the number
// that lists it: one lock reads the same in /proc/locks and in the fdinfo of
// a descriptor it was taken through.
std::string spelledLock(std::string_view line)
{
    std::string lock;
    for (std::size_t n = 1; n <= 7; ++n) lock.append(ProcText::word(line, n)).append(" ");
    return lock;
}

// A lock /proc/locks lists on the file, spelled, with the pid it gives (0
// where it names none).
struct ListedLock {
    std::string spelled;
    std::int64_t pid = 0;
};

// The locks /proc/locks lists on the file that stand in the way of `tried`;
// none where it can't be read.
std::optional<std::vector<ListedLock>> listedLocks(const std::vector<std::string>& spellings, const Tried& tried,
                                                   const std::string& proc, const FileSource& files)
{
    std::string locks;
    if (!files.read(proc + "/locks", locks)) return std::nullopt;
    std::vector<ListedLock> listed;
    std::size_t pos = 0;
    while (pos < locks.size()) {
        const std::string_view line = ProcText::nextLine(locks, pos);
        if (const std::optional<std::int64_t> pid = lockOn(line, spellings, tried))
            listed.push_back({spelledLock(line), *pid});
    }
    return listed;
}

// The process `pid` as a holder; none when it is gone.
std::optional<Holder> holderOf(pid_t pid, const std::string& proc, const FileSource& files)
{
    std::string status;
    if (!files.read(proc + "/" + std::to_string(pid) + "/status", status)) return std::nullopt;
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
// other than `named`: those whose fdinfo this process may read, and that
// show one of the `untied` locks (each spelled, with how many /proc/locks
// lists). One of those that no such process shows is held by someone this
// process may not look into: a holder /proc names nothing of stands for it.
std::vector<Holder> describedHolders(const std::vector<std::string>& spellings, const Tried& tried,
                                     std::map<std::string, std::size_t> untied, const std::vector<Holder>& named,
                                     const std::string& proc, const FileSource& files)
{
    std::vector<Holder> holders;
    const std::map<std::string, std::size_t> listed = untied;
    std::vector<std::string> processes, descriptors;
    if (files.list(proc, processes)) {
        std::string info;
        for (const std::string& name : processes) {
            const std::optional<std::uint64_t> pid = ProcText::number(name);
            if (!pid || std::to_string(*pid) != name) continue;
            // A process named by a lock of its own may hold an untied one too
            // (this one holds the history's byte beside SQLite's locks): it
            // is looked into all the same, and not named twice.
            const bool isNamed =
                std::any_of(named.begin(), named.end(), [&](const Holder& h) { return std::uint64_t(h.pid) == *pid; });
            const std::string folder = proc + "/" + name + "/fdinfo";
            if (!files.list(folder, descriptors)) continue;
            bool holds = false;
            for (const std::string& fd : descriptors) {
                if (!files.read(folder + "/" + fd, info)) continue;
                std::size_t pos = 0;
                while (pos < info.size()) {
                    const std::string_view line = ProcText::nextLine(info, pos);
                    if (!line.starts_with("lock:") || !lockOn(line.substr(5), spellings, tried)) continue;
                    const auto lock = untied.find(spelledLock(line.substr(5)));
                    if (lock == untied.end()) continue;
                    holds = true;
                    // A description shared by several processes shows in each: as
                    // many as are listed are taken as seen.
                    if (lock->second > 0) --lock->second;
                }
            }
            if (!holds || isNamed) continue;
            if (std::optional<Holder> holder = holderOf(pid_t(*pid), proc, files))
                holders.push_back(std::move(*holder));
        }
    }
    std::erase_if(untied, [](const auto& lock) { return lock.second == 0; });
    if (untied.empty()) return holders;
    // Each is looked for once more: one let go meanwhile holds nothing.
    std::map<std::string, std::size_t> still;
    if (const auto locks = listedLocks(spellings, tried, proc, files))
        for (const ListedLock& lock : *locks) ++still[lock.spelled];
    bool someoneElses = false;
    for (const auto& [lock, count] : untied) {
        const auto again = still.find(lock);
        if (again == still.end()) continue;
        // /proc/locks is read in parts, and one may list a lock twice where
        // others came and went between them: only what both looks list beyond
        // the descriptors seen is held by another.
        const std::size_t seen = listed.at(lock) - count;
        const std::size_t left = std::min(count, again->second > seen ? again->second - seen : 0);
        if (left == 0) continue;
        // A process's lock dies with its process: one /proc doesn't show is
        // nobody else's. An flock or an open file description's outlives it.
        if (ProcText::word(lock, 0) != "POSIX") {
            someoneElses = true;
            continue;
        }
        const std::optional<std::int64_t> pid = ProcText::signedNumber(ProcText::word(lock, 3));
        for (std::size_t n = left; n > 0; --n)
            holders.push_back(Holder{.pid = pid && *pid > 0 ? pid_t(*pid) : 0, .unseen = true});
    }
    if (someoneElses) holders.push_back(Holder{});
    return holders;
}

}  // namespace

std::vector<Holder> of(const std::string& path, Tried tried, const std::string& proc, const FileSource& files)
{
    const FileDescriptor fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return {};
    return of(fd.get(), tried, proc, files);
}

std::vector<Holder> of(int fd, Tried tried, const std::string& proc, const FileSource& files)
{
    std::vector<Holder> holders;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return holders;
    const std::vector<std::string> spellings = spellingsOf(fd, st, proc, files);
    const std::optional<std::vector<ListedLock>> locks = listedLocks(spellings, tried, proc, files);
    if (!locks) return holders;
    // A lock tied to no process (an open file description's), or to one /proc
    // doesn't show (one that took an flock and left it to a child it started,
    // as flock(1) does), is held by whoever has a descriptor it was taken
    // through.
    std::map<std::string, std::size_t> untied;
    for (const ListedLock& lock : *locks) {
        // A process is one holder, however many of its locks are listed.
        if (lock.pid > 0 &&
            std::any_of(holders.begin(), holders.end(), [&](const Holder& h) { return h.pid == pid_t(lock.pid); }))
            continue;
        std::optional<Holder> holder = lock.pid > 0 ? holderOf(pid_t(lock.pid), proc, files) : std::nullopt;
        if (holder)
            holders.push_back(std::move(*holder));
        else
            ++untied[lock.spelled];
    }
    if (!untied.empty()) {
        std::vector<Holder> described = describedHolders(spellings, tried, std::move(untied), holders, proc, files);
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

std::optional<uid_t> anotherUser(const std::vector<Holder>& holders)
{
    for (const Holder& holder : holders)
        if (holder.user && *holder.user != ::geteuid()) return holder.user;
    return std::nullopt;
}

bool heldBySomeoneElse(const std::vector<Holder>& holders) { return !holders.empty() && !ours(holders); }

std::optional<Holder> ours(const std::vector<Holder>& holders)
{
    auto found = std::find_if(holders.begin(), holders.end(), [](const Holder& h) { return h.user == ::geteuid(); });
    if (found == holders.end())
        found = std::find_if(holders.begin(), holders.end(), [](const Holder& h) { return h.unseen; });
    if (found == holders.end()) return std::nullopt;
    return *found;
}

std::string described(const std::vector<Holder>& holders)
{
    if (holders.empty()) return {};
    if (const std::optional<uid_t> user = anotherUser(holders)) return "another user, " + userName(*user);
    const std::optional<Holder> holder = ours(holders);
    if (!holder) return "another user";
    if (holder->unseen)
        return holder->pid > 0 ? "a program Lumetry can't see (pid " + std::to_string(holder->pid) + ")"
                               : "a program Lumetry can't see";
    const std::string program = holder->program.empty() ? "a program" : holder->program;
    return program + " (pid " + std::to_string(holder->pid) + ")";
}

std::string unseenMayBeAnotherUsers()
{
    return ", which may belong to another user; ask the computer's administrator to end it, or try again after "
           "logging out and back in or restarting the computer";
}

}  // namespace lumetry::LockHolders
