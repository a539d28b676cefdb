#include "store/HistoryFileLock.h"

#include "probe/FileDescriptor.h"
#include "store/HistoryStore.h"
#include "store/HistoryTable.h"
#include "tests/probe/disk/TempTree.h"
#include "tests/store/PrivateHistory.h"
#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace lumetry {
namespace {

namespace fs = std::filesystem;
using Result = HistoryFileLock::Result;

// Runs `body` in a child process; its answer, or -1 when it didn't end by itself.
int inChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HistoryFileLock::Identity identityOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

// The working folder for the length of a test.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path previous_;
};

// Every name of one file meets one lock, whether the file was there or the
// lock made it; another file in the same folder has a lock of its own. The
// lock is the file's: nothing else is made beside it.
TEST(HistoryFileLock, EveryNameOfOneFileMeetsOneLock)
{
    test::TempDir dir;
    const fs::path root = dir.path();
    fs::create_directories(root / "home/shared");
    fs::create_directory_symlink("home/shared", root / "shared-link");
    fs::create_directory_symlink("home", root / "home-link");
    const ScopedWorkingFolder working(root / "home");
    const std::string file = (root / "home/shared/h.sqlite").string();
    const struct {
        const char* name;
        std::string path;
        bool onceItExists;
    } spellings[] = {
        {"as written", file, false},
        {"a link to its folder", (root / "shared-link/h.sqlite").string(), false},
        {"a link to a folder above", (root / "home-link/shared/h.sqlite").string(), false},
        {"dots and doubled slashes", root.string() + "//home/./shared/../shared//h.sqlite", false},
        {"relative", "shared/h.sqlite", false},
        {"a trailing slash", file + "/", false},
        {"a link to the file", (root / "h-link.sqlite").string(), true},
        {"a link to a link to the file", (root / "shared-link/h-link-link.sqlite").string(), true},
        {"a hard link in another folder", (root / "hard.sqlite").string(), true},
    };
    fs::create_symlink(file, root / "h-link.sqlite");
    fs::create_symlink("../../h-link.sqlite", root / "home/shared/h-link-link.sqlite");
    for (const bool exists : {false, true}) {
        if (exists) fs::create_hard_link(file, root / "hard.sqlite");
        for (const auto& holder : spellings) {
            if (holder.onceItExists && !exists) continue;
            if (!exists) fs::remove(file);
            HistoryFileLock held(holder.path);
            ASSERT_EQ(held.tryLock(), Result::taken) << holder.name << ": " << held.failure();
            EXPECT_EQ(fs::file_size(file), 0u) << holder.name;
            EXPECT_EQ(held.identity(), identityOf(file)) << holder.name;
            if (holder.path != (root / "hard.sqlite").string()) {
                EXPECT_EQ(held.realPath(), fs::canonical(root).string() + "/home/shared/h.sqlite") << holder.name;
            }
            for (const auto& later : spellings) {
                if (later.onceItExists && !exists) continue;
                SCOPED_TRACE(std::string(holder.name) + ", then " + later.name + (exists ? ", file there" : ""));
                HistoryFileLock again(later.path);
                EXPECT_EQ(again.tryLock(), Result::held);
            }
            HistoryFileLock other((root / "home/shared/other.sqlite").string());
            EXPECT_EQ(other.tryLock(), Result::taken) << holder.name;
        }
    }
    std::vector<fs::path> beside(fs::directory_iterator(root / "home/shared"), {});
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<fs::path>{root / "home/shared/h-link-link.sqlite", root / "home/shared/h.sqlite",
                                             root / "home/shared/other.sqlite"}));
}

// The file bound at a second place, as a container or another mount table
// sees it, is the same file and meets the same lock.
TEST(HistoryFileLock, ABindMountOfTheFileMeetsItsLock)
{
    test::TempDir dir;
    const std::string file = dir.file("shared/h.sqlite");
    const std::string bound = dir.file("elsewhere/bound.sqlite");
    fs::create_directories(dir.path() / "elsewhere");
    std::ofstream(bound) << "";
    HistoryFileLock mine(file);
    ASSERT_EQ(mine.tryLock(), Result::taken) << mine.failure();
    const auto throughTheBind = [&] {
        return testing::withBindMounts({{file, bound}}, [&] {
            HistoryFileLock theirs(bound);
            const Result result = theirs.tryLock();
            if (result != Result::taken) return int(result);
            // Taken through the bind, it holds the file under its first name too.
            return HistoryFileLock(file).tryLock() == Result::held ? int(Result::taken) : 10;
        });
    };
    const int whileHeld = throughTheBind();
    if (whileHeld == -1) GTEST_SKIP() << "mounting is not allowed here";
    EXPECT_EQ(whileHeld, int(Result::held));
    mine.unlock();
    EXPECT_EQ(throughTheBind(), int(Result::taken));
}

// Launches that find no file make it at once, one file for all of them, and
// exactly one of them holds it.
TEST(HistoryFileLock, FirstLaunchesAtOnceMakeOneFileAndOneOfThemHoldsIt)
{
    test::TempDir dir;
    const std::string file = dir.file("new/h.sqlite");
    constexpr int launches = 8;
    std::vector<std::unique_ptr<HistoryFileLock>> locks;
    for (int i = 0; i < launches; ++i) locks.push_back(std::make_unique<HistoryFileLock>(file));
    std::vector<Result> results(launches, Result::failed);
    std::latch start(launches);
    std::vector<std::thread> threads;
    for (int i = 0; i < launches; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[std::size_t(i)] = locks[std::size_t(i)]->tryLock();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::count(results.begin(), results.end(), Result::taken), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), Result::held), launches - 1);
    for (const auto& lock : locks) EXPECT_EQ(lock->identity(), identityOf(file)) << lock->failure();
}

// The lock goes with its holder, whoever ends it.
TEST(HistoryFileLock, HeldUntilItsHolderLetsGoOrEnds)
{
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string file = dir.file("shared/h.sqlite");
    HistoryFileLock mine(file);
    ASSERT_EQ(mine.tryLock(), Result::taken);
    EXPECT_EQ(inChild([&] { return int(HistoryFileLock(file).tryLock()); }), int(Result::held));
    mine.unlock();
    EXPECT_EQ(inChild([&] { return int(HistoryFileLock(file).tryLock()); }), int(Result::taken));
    // A holder that ends without letting go.
    EXPECT_EQ(inChild([&] {
                  static HistoryFileLock theirs(file);
                  return int(theirs.tryLock());
              }),
              int(Result::taken));
    EXPECT_EQ(mine.tryLock(), Result::taken) << mine.failure();
}

// History tells which apps ran and when: the file a first launch makes, and
// the log and index SQLite makes beside it, are for their owner alone,
// whatever the umask.
TEST(HistoryFileLock, ANewHistoryAndTheFilesBesideItAreItsOwnersAlone)
{
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        test::TempDir dir;
        const std::string file = dir.file("new/h.sqlite");
        const test::ScopedUmask masked(mask);
        HistoryFileLock lock(file);
        ASSERT_EQ(lock.tryLock(), Result::taken) << lock.failure();
        EXPECT_EQ(test::modeOf(file), "0600");
        HistoryStore store(file);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            ASSERT_TRUE(fs::exists(file + suffix)) << suffix;
            EXPECT_EQ(test::modeOf(file + suffix), "0600") << suffix;
        }
    }
}

// A history of ours made before, that others can read, is made private with
// the log and index left beside it when it is opened, nothing of it lost.
TEST(HistoryFileLock, AHistoryOthersCanReadIsMadePrivateWhenItsOwnerOpensIt)
{
    test::TempDir dir;
    const std::string file = dir.file("h.sqlite");
    ASSERT_TRUE(test::leaveHistoryReadableByAll(file));
    HistoryFileLock lock(file);
    ASSERT_EQ(lock.tryLock(), Result::taken) << lock.failure();
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(test::modeOf(file + suffix), "0600") << suffix;
    HistoryStore store(file);
    EXPECT_EQ(store.rowCount(HistoryTable::samples), 0);
}

// Private means nothing for the group either: a history made where the umask
// lets the group read it (SQLite alone, an older Lumetry) is made the owner's
// alone with its log and index, as one others can read is.
TEST(HistoryFileLock, AHistoryItsGroupCanReadIsMadePrivateWhenItsOwnerOpensIt)
{
    test::TempDir dir;
    const std::string file = dir.file("h.sqlite");
    {
        const test::ScopedUmask masked(027);
        ASSERT_TRUE(test::leaveHistoryAsAnEndedRunDoes(file));
    }
    for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_EQ(test::modeOf(file + suffix), "0640") << suffix;
    HistoryFileLock lock(file);
    ASSERT_EQ(lock.tryLock(), Result::taken) << lock.failure();
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(test::modeOf(file + suffix), "0600") << suffix;
}

// Another user who could read a history of ours could hold a lock on it, and
// its owner's launch would find it held: once its owner opened it, they can't.
TEST(HistoryFileLock, AnotherUserCanNoLongerLockAHistoryItsOwnerOpened)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string file = dir.file("h.sqlite");
    ASSERT_TRUE(test::leaveHistoryReadableByAll(file));
    // 0 when their read lock over the whole file is taken, 1 when they can't
    // open it, 2 when it isn't granted.
    const auto theirLock = [&] {
        const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) return 1;
        struct flock whole {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        return ::fcntl(fd.get(), F_OFD_SETLK, &whole) == 0 ? 0 : 2;
    };
    ASSERT_EQ(testing::asNobody(theirLock), 0) << "another user could not lock it before";
    HistoryFileLock lock(file);
    ASSERT_EQ(lock.tryLock(), Result::taken) << lock.failure();
    lock.unlock();
    EXPECT_EQ(testing::asNobody(theirLock), 1);
    EXPECT_EQ(lock.tryLock(), Result::taken) << lock.failure();
}

// A file another user owns, made first in a folder anyone may write in, is
// never locked nor taken for ours, writable or not, and whoever holds it.
TEST(HistoryFileLock, AFileOfAnotherUserIsNeverLocked)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to make another user's file";
    test::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    const struct {
        const char* name;
        mode_t mode;
        bool heldByThem;
        bool asNobody;  // else as root, who may open anything
    } cases[] = {
        {"theirs, writable by all", 0666, false, false},
        {"theirs, private", 0600, false, false},
        {"theirs and held", 0666, true, false},
        {"ours, seen by another user", 0644, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (shared / (std::string(c.name) + ".sqlite")).string();
        std::ofstream(file) << "";
        // Locked while it was ours, then given away; its mode is left to them.
        HistoryFileLock theirs(file);
        if (c.heldByThem) {
            ASSERT_EQ(theirs.tryLock(), Result::taken);
        }
        ::chmod(file.c_str(), c.mode);
        if (!c.asNobody) ::chown(file.c_str(), 65534, 65534);
        const auto tried = [&] {
            HistoryFileLock lock(file);
            const Result result = lock.tryLock();
            return result == Result::failed && lock.failure() == "it belongs to another user" ? 0 : 10 + int(result);
        };
        EXPECT_EQ(c.asNobody ? testing::asNobody(tried) : tried(), 0);
        EXPECT_EQ(fs::file_size(file), 0u);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
        EXPECT_EQ(test::modeOf(file), mode);
    }
}

// In a folder anyone may write in, whatever lies at the history's name is
// never written or locked unless it is a plain file; a link there is followed
// only to a file that is there, never made through. A folder that can't be
// made is said so. Nothing is made or changed on the way.
TEST(HistoryFileLock, AHistoryPlaceThatIsNoPlainFileIsRefusedAndLeftAsItIs)
{
    test::TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "target") << "someone's";
    const struct {
        const char* name;
        std::function<bool(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"a link to nowhere",
         [&](const std::string& p) { return ::symlink((elsewhere / "missing").c_str(), p.c_str()) == 0; },
         "it is a link"},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, "Is a directory"},
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "it is not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".sqlite");
        ASSERT_TRUE(c.make(file));
        HistoryFileLock lock(file);
        EXPECT_EQ(lock.tryLock(), Result::failed);
        EXPECT_EQ(lock.failure(), c.reason);
        EXPECT_EQ(lock.path(), fs::canonical(dir.path()).string() + "/" + c.name + ".sqlite");
    }
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(elsewhere), {}),
              std::vector<fs::path>{elsewhere / "target"});
    std::ifstream target(elsewhere / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "someone's");

    std::ofstream(dir.file("a-file")) << "";
    HistoryFileLock below(dir.file("a-file/h.sqlite"));
    EXPECT_EQ(below.tryLock(), Result::failed);
    EXPECT_EQ(below.failure(), "Not a directory");
    EXPECT_EQ(below.path(), dir.file("a-file/h.sqlite"));
}

}  // namespace
}  // namespace lumetry
