#include "store/HistoryFileLock.h"

#include "tests/probe/disk/TempTree.h"
#include "tests/store/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

// Every spelling of one file meets one lock, before the file exists and
// after; another file in the same folder has a lock of its own.
TEST(HistoryFileLock, EverySpellingOfOneFileMeetsOneLock)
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
    };
    fs::create_symlink(file, root / "h-link.sqlite");
    fs::create_symlink("../../h-link.sqlite", root / "home/shared/h-link-link.sqlite");
    for (const bool exists : {false, true}) {
        if (exists) std::ofstream(file) << "";
        for (const auto& holder : spellings) {
            if (holder.onceItExists && !exists) continue;
            HistoryFileLock held(holder.path);
            ASSERT_EQ(held.tryLock(), Result::taken) << holder.name << ": " << held.failure();
            EXPECT_EQ(held.realPath(), fs::canonical(root).string() + "/home/shared/h.sqlite") << holder.name;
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
    EXPECT_FALSE(fs::exists(root / "h-link.sqlite.lock"));
    EXPECT_FALSE(fs::exists(root / "home/shared/h-link-link.sqlite.lock"));
}

// The lock goes with its holder, whoever ends it, and another user's lock
// file, which we may only read, locks all the same: an ordinary user's
// Lumetry is stopped by another's while it records into a shared file.
TEST(HistoryFileLock, HeldUntilItsHolderLetsGoOrEndsAndAnotherUsersLockFileLocksToo)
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

    if (::getuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    ::chmod(dir.file("shared").c_str(), 0755);
    ::chmod(mine.lockPath().c_str(), 0644);
    const auto asNobody = [&] {
        return testing::asNobody([&] {
            HistoryFileLock theirs(file);
            const Result result = theirs.tryLock();
            return result == Result::failed ? 10 : int(result);
        });
    };
    EXPECT_EQ(asNobody(), int(Result::held));
    mine.unlock();
    EXPECT_EQ(asNobody(), int(Result::taken));
}

// In a folder anyone may write in, whatever lies at the lock's name is never
// followed, written or taken for a lock unless it is a plain file; a folder
// that can't be made is said so. Nothing is made or changed on the way.
TEST(HistoryFileLock, ALockPlaceThatIsNoPlainFileIsRefusedAndLeftAsItIs)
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
        {"a link to a file",
         [&](const std::string& p) { return ::symlink((elsewhere / "target").c_str(), p.c_str()) == 0; },
         "it is a link"},
        {"a link to nowhere",
         [&](const std::string& p) { return ::symlink((elsewhere / "missing").c_str(), p.c_str()) == 0; },
         "it is a link"},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, "Is a directory"},
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "it is not a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".sqlite");
        ASSERT_TRUE(c.make(file + ".lock"));
        HistoryFileLock lock(file);
        EXPECT_EQ(lock.tryLock(), Result::failed);
        EXPECT_EQ(lock.failure(), c.reason);
        EXPECT_EQ(lock.lockPath(), fs::canonical(dir.path()).string() + "/" + c.name + ".sqlite.lock");
    }
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(elsewhere), {}),
              std::vector<fs::path>{elsewhere / "target"});
    std::ifstream target(elsewhere / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "someone's");

    std::ofstream(dir.file("a-file")) << "";
    HistoryFileLock below(dir.file("a-file/h.sqlite"));
    EXPECT_EQ(below.tryLock(), Result::failed);
    EXPECT_EQ(below.failure(), "Not a directory");
    EXPECT_EQ(below.lockPath(), dir.file("a-file/h.sqlite.lock"));
}

}  // namespace
}  // namespace lumetry
