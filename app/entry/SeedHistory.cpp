#include "app/entry/SeedHistory.h"

#include "app/live/SampleHistory.h"
#include "core/base/DataFolder.h"
#include "core/base/Saturating.h"
#include "probe/AppDataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/PrivateFolders.h"
#include "probe/linux/LockHolders.h"
#include "store/HistoryFile.h"
#include "store/HistoryFileLock.h"
#include "store/HistoryRecorder.h"
#include "store/HistoryStore.h"
#include "store/HistoryTable.h"
#include "store/SQLiteDatabase.h"
#include "store/Schema.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace lumetry::SeedHistory {

namespace fs = std::filesystem;

namespace {

const char* const refusedReal = "--seed-history refuses the real history file; pass a scratch path";
const char* const refusedForeign = "--seed-history refuses a file that isn't a Lumetry history; pass a scratch path";
const char* const refusedDataFolder = "--seed-history refuses a file in Lumetry's data folder; pass a scratch path";
const char* const refusedBusy = "--seed-history refuses a file another program holds locked; try again once it lets go";
const char* const refusedRecorded = "--seed-history refuses a file a running Lumetry records into; pass a scratch path";

// Resolves links and ".." in every part that exists.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    fs::path out = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : out;
}

// The same file through any name: a link, "..", a hard link, a bind mount.
bool sameFile(const fs::path& a, const fs::path& b)
{
    if (a.lexically_normal() == b.lexically_normal() || resolved(a) == resolved(b)) return true;
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

enum class Existing { none, wipe, newer, foreign, busy };

// What lies at the target: nothing, an empty file or history of ours (wiped
// when named ".sqlite"), history of a newer version (refused untouched), or
// anything else (never removed, never written), or a file another program
// holds locked, which can't be told. Only looked at, never changed.
Existing inspect(const fs::path& target, std::int64_t& version)
{
    const HistoryFile::Found found = HistoryFile::inspect(target.string());
    switch (found.kind) {
        case HistoryFile::Kind::none: return Existing::none;
        case HistoryFile::Kind::empty:
        case HistoryFile::Kind::ours: return Existing::wipe;
        case HistoryFile::Kind::newer: version = found.version; return Existing::newer;
        case HistoryFile::Kind::busy: return Existing::busy;
        case HistoryFile::Kind::foreign: break;
    }
    return Existing::foreign;
}

// Whether the target lies in the data folder (current or former name) of
// one of the data homes, or of any ".local/share".
bool insideDataFolder(const fs::path& target, const std::vector<std::string>& dataHomes)
{
    std::vector<fs::path> homes;
    for (const std::string& home : dataHomes)
        if (!home.empty()) homes.push_back(resolved(fs::path(home)));
    for (const fs::path& spelling : {target.lexically_normal(), resolved(target)}) {
        for (fs::path folder = spelling.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
            const std::string name = folder.filename().string();
            if (name != DataFolder::name && name != DataFolder::formerName) continue;
            const fs::path home = folder.parent_path();
            if (home.filename() == "share" && home.parent_path().filename() == ".local") return true;
            for (const fs::path& dataHome : homes)
                if (sameFile(home, dataHome)) return true;
        }
    }
    return false;
}

// A lock on the target's folder that no process of this user holds: nothing
// of someone else's is waited for without end. `holder` in words.
struct HeldBySomeoneElse {
    std::string holder;
};

// Makes the missing folders above the target private, as the store would,
// and holds an exclusive lock on the folder holding it until destroyed:
// seeding runs on one path never interleave. While a process of ours holds
// it, `err` is told which, once for each holder; the holders are looked at
// again as it waits, on the folder opened, whatever name led to it.
class FolderLock {
public:
    FolderLock(const fs::path& folder, std::ostream& err)
    {
        if (const int error = makePrivateFolders(folder.native()))
            throw std::system_error(error, std::generic_category(), "Couldn't create " + folder.string());
        fd_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd_) throw std::system_error(errno, std::generic_category(), "Couldn't open " + folder.string());
        std::optional<pid_t> said;
        while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK)
                throw std::system_error(errno, std::generic_category(), "Couldn't lock " + folder.string());
            const std::vector<LockHolders::Holder> holders = LockHolders::of(fd_.get());
            if (LockHolders::heldBySomeoneElse(holders)) throw HeldBySomeoneElse{LockHolders::described(holders)};
            // Told by its process, not its words: one ending no longer shows its program.
            const std::optional<LockHolders::Holder> ours = LockHolders::ours(holders);
            if (ours && ours->pid != said) {
                err << "--seed-history waits for " << folder.string() << ", locked by "
                    << LockHolders::described(holders) << '\n';
                said = ours->pid;
            }
            ::usleep(50'000);
        }
    }

private:
    FileDescriptor fd_;
};

// 0, or the errno of a removal that failed for another reason than absence.
int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno; }

}  // namespace

int run(const std::string& path, const Setup& setup)
{
    std::error_code error;
    fs::path target = fs::absolute(fs::path(path), error).lexically_normal();
    // "h.sqlite/" names the file h.sqlite, not a folder to create.
    if (target.has_parent_path() && !target.has_filename()) target = target.parent_path();
    if (sameFile(target, fs::path(setup.realHistoryFile))) {
        *setup.err << refusedReal << '\n';
        return 2;
    }
    if (!target.empty() && insideDataFolder(target, setup.dataHomes)) {
        *setup.err << refusedDataFolder << '\n';
        return 2;
    }
    try {
        std::optional<FolderLock> lock;
        try {
            if (!target.empty()) lock.emplace(target.parent_path(), *setup.err);
        } catch (const HeldBySomeoneElse& held) {
            *setup.err << "--seed-history refuses " << target.parent_path().string() << ", locked by " << held.holder
                       << "; pass a scratch path in another folder\n";
            return 2;
        }
        // Also the lock a running Lumetry holds beside the file it records
        // into, however it was given; let go before the next run's turn.
        std::optional<HistoryFileLock> recorded;
        if (!target.empty()) {
            switch (recorded.emplace(target.string()).tryLock()) {
                case HistoryFileLock::Result::taken: break;
                case HistoryFileLock::Result::held: *setup.err << refusedRecorded << '\n'; return 2;
                case HistoryFileLock::Result::failed:
                    throw std::runtime_error("Couldn't lock " + recorded->path() + ": " + recorded->failure());
            }
        }
        // Whatever its name, a file that is not history of ours is neither
        // removed nor written into; only a ".sqlite" target is started afresh.
        std::int64_t version = 0;
        switch (inspect(target, version)) {
            case Existing::foreign: *setup.err << refusedForeign << '\n'; return 2;
            case Existing::busy: *setup.err << refusedBusy << '\n'; return 2;
            case Existing::newer:
                *setup.err << "seeding failed: History was written by a newer Lumetry (version " << version << ")\n";
                return 1;
            case Existing::wipe:
                // Emptied in place: the lock is the file's own.
                if (target.extension() == ".sqlite") {
                    for (const char* suffix : {"-wal", "-shm"})
                        if (const int failed = removeFile(target.string() + suffix))
                            throw std::system_error(failed, std::generic_category(),
                                                    "Couldn't replace " + target.string() + suffix);
                    if (::truncate(target.c_str(), 0) != 0)
                        throw std::system_error(errno, std::generic_category(), "Couldn't replace " + target.string());
                }
                break;
            case Existing::none: break;
        }
        HistoryStore store(target.string());
        const Date start{std::floor(setup.now.secondsSince1970) - 86'395.0};
        if (setup.fill)
            setup.fill(store, start, setup.calendar);
        else
            SampleHistory::seed(store, start, setup.calendar);
        const std::int64_t samples = store.rowCount(HistoryTable::samples);
        const std::int64_t episodes = store.rowCount(HistoryTable::episodes);
        const std::int64_t alerts = store.rowCount(HistoryTable::alerts);
        *setup.out << "seeded " << samples << " samples, " << episodes << " episodes, " << alerts << " alerts, gap "
                   << saturatingCast<std::int64_t>(start.secondsSince1970 + 40'000) << "-"
                   << saturatingCast<std::int64_t>(start.secondsSince1970 + 42'705) << '\n';
        return 0;
    } catch (const std::exception& e) {
        *setup.err << "seeding failed: " << e.what() << '\n';
        return 1;
    }
}

int run(const std::string& path)
{
    // The same clock and calendar the recorder uses; nothing is posted.
    const HistoryRecorder::Environment system = HistoryRecorder::systemEnvironment(nullptr);
    const std::string dataHome = AppDataFolder::applicationSupport();
    return run(path, Setup{.realHistoryFile = AppDataFolder::url(dataHome) + "/history.sqlite",
                           .now = system.now(),
                           .calendar = system.calendar,
                           .out = &std::cout,
                           .err = &std::cerr,
                           .dataHomes = {dataHome, AppDataFolder::applicationSupportFor(AppDataFolder::userHome())}});
}

}  // namespace lumetry::SeedHistory
