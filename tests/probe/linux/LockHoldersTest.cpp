#include "probe/linux/LockHolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "probe/FileDescriptor.h"
#include "probe/FileSource.h"
#include "probe/UserName.h"
#include "probe/disk/MountId.h"
#include "tests/probe/TempDir.h"
#include "tests/support/HeldByAChild.h"

namespace lumetry {
namespace {

using test::LockKind;

std::vector<pid_t> pidsOf(const std::vector<LockHolders::Holder>& holders)
{
    std::vector<pid_t> pids;
    for (const auto& holder : holders) pids.push_back(holder.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// The lock a holder of `kind` keeps from the one asking: the whole file's
// flock, or one byte of it for a process's or an open file description's.
LockHolders::Tried triedAgainst(LockKind kind)
{
    return kind == LockKind::flock ? LockHolders::Tried{} : LockHolders::Tried{off_t(5)};
}

// Each way of holding a lock names the process that holds it, its user and
// its program: /proc/locks for a process's lock, the holder's descriptors for
// an open file description's, which /proc/locks ties to none. A lock on
// another file in the same folder is not this one's.
TEST(LockHolders, EachKindOfLockNamesItsHolder)
{
    test::TempDir d;
    d.write("locked", "");
    d.write("beside", "");
    const std::string program = LockHolders::programOf(::getpid());
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(LockHolders::of(d / "locked").empty());
    const test::HeldByAChild elsewhere(::geteuid(),
                                       [&] { return test::lockForReading(d / "beside", LockKind::flock); });
    ASSERT_TRUE(elsewhere.ready());
    for (const LockKind kind : {LockKind::flock, LockKind::process, LockKind::description}) {
        SCOPED_TRACE(int(kind));
        const test::HeldByAChild holder(::geteuid(), [&] { return test::lockForReading(d / "locked", kind); });
        ASSERT_TRUE(holder.ready());
        const std::vector<LockHolders::Holder> holders = LockHolders::of(d / "locked", triedAgainst(kind));
        ASSERT_EQ(pidsOf(holders), std::vector<pid_t>{holder.pid()});
        EXPECT_EQ(holders.front().user, ::geteuid());
        EXPECT_EQ(holders.front().program, program);
    }
}

// One only waiting for the lock doesn't hold it.
TEST(LockHolders, AWaiterIsNoHolder)
{
    test::TempDir d;
    d.write("locked", "");
    const test::HeldByAChild holder(::geteuid(), [&] { return test::lockForReading(d / "locked", LockKind::flock); });
    ASSERT_TRUE(holder.ready());
    // Waits for the whole file, in a child that says so as it starts to.
    const test::HeldByAChild waiter(::geteuid(), [&] {
        const int fd = ::open((d / "locked").c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return false;
        if (::fork() == 0) {
            ::flock(fd, LOCK_EX);
            ::_exit(0);
        }
        return true;
    });
    ASSERT_TRUE(waiter.ready());
    std::string locks;
    for (int tries = 0; tries < 500 && locks.find("->") == std::string::npos; ++tries) {
        std::ifstream in("/proc/locks");
        locks.assign(std::istreambuf_iterator<char>(in), {});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(locks.find("->"), std::string::npos) << "the waiter never waited";
    EXPECT_EQ(pidsOf(LockHolders::of(d / "locked")), std::vector<pid_t>{holder.pid()});
}

// flock(1) takes the lock and leaves it to the command it starts: once the
// one that took it has ended, the one that kept its descriptor holds it.
TEST(LockHolders, ALockItsTakerLeftToAChildIsTheChilds)
{
    test::TempDir d;
    ::chmod(d.str().c_str(), 0755);
    const std::vector<uid_t> users = ::getuid() == 0 ? std::vector<uid_t>{0, 65534} : std::vector<uid_t>{::getuid()};
    for (const uid_t user : users) {
        SCOPED_TRACE(user);
        // A file of its own: the child of the round before may not have ended yet.
        const std::string locked = "locked-" + std::to_string(user);
        d.write(locked, "");
        ::chmod((d / locked).c_str(), 0644);
        int kept[2], release[2];
        ASSERT_EQ(::pipe(kept), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t taker = ::fork();
        if (taker == 0) {
            ::close(kept[0]);
            ::close(release[1]);
            if (user != ::geteuid() && (::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
                ::_exit(1);
            if (!test::lockForReading(d / locked, LockKind::flock)) ::_exit(2);
            const pid_t child = ::fork();
            if (child == 0) {
                char byte = 0;
                while (::read(release[0], &byte, 1) < 0) {}
                ::_exit(0);
            }
            ::_exit(::write(kept[1], &child, sizeof child) == sizeof child ? 0 : 3);
        }
        ::close(kept[1]);
        ::close(release[0]);
        int status = 0;
        const bool ended = ::waitpid(taker, &status, 0) == taker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_t child = 0;
        const bool told = ::read(kept[0], &child, sizeof child) == sizeof child;
        ::close(kept[0]);
        const std::vector<LockHolders::Holder> holders = LockHolders::of(d / locked);
        // The child ends once this end is closed.
        ::close(release[1]);
        ASSERT_TRUE(ended && told);
        ASSERT_EQ(pidsOf(holders), std::vector<pid_t>{child});
        EXPECT_EQ(holders.front().user, user);
    }
}

// Another user's lock names that user.
TEST(LockHolders, AnotherUsersLockNamesThem)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    test::TempDir d;
    ::chmod(d.str().c_str(), 0755);
    d.write("locked", "");
    ::chmod((d / "locked").c_str(), 0644);
    for (const LockKind kind : {LockKind::flock, LockKind::description}) {
        SCOPED_TRACE(int(kind));
        const test::HeldByAChild theirs(65534, [&] { return test::lockForReading(d / "locked", kind); });
        ASSERT_TRUE(theirs.ready());
        const std::vector<LockHolders::Holder> holders = LockHolders::of(d / "locked", triedAgainst(kind));
        ASSERT_EQ(holders.size(), 1u);
        EXPECT_EQ(holders.front().user, 65534u);
    }
}

// /proc as the kernel writes it, in a fixture: a lock is the file's when its
// device is the file's or its mount's (a btrfs subvolume gives its files
// another than the mount's), never another device's with the same inode
// number; one /proc ties to no process or to one that has ended, whose
// holder can't be found, is still held, by someone unknown.
TEST(LockHolders, ALockIsTheFilesByItsDeviceAndInode)
{
    test::TempDir d;
    d.write("locked", "");
    struct stat st {};
    ASSERT_EQ(::stat((d / "locked").c_str(), &st), 0);
    const FileDescriptor fd(::open((d / "locked").c_str(), O_PATH | O_CLOEXEC));
    const std::optional<std::uint64_t> mount = MountId::at(fd.get(), "");
    ASSERT_TRUE(mount);
    const auto device = [](unsigned int maj, unsigned int min) {
        char text[16];
        std::snprintf(text, sizeof text, "%02x:%02x", maj, min);
        return std::string(text);
    };
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    const std::string own = device(major(st.st_dev), minor(st.st_dev)) + inode;
    const std::string mounts = device(0, 99) + inode;
    const std::string another = device(major(st.st_dev), minor(st.st_dev) + 1) + inode;
    d.write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" + std::to_string(*mount) +
                                       " 1 0:99 / /home rw - btrfs /dev/sda2 rw\n");
    const std::string locks[] = {
        "1: FLOCK  ADVISORY  WRITE 101 " + own + "0 EOF",   "1: -> FLOCK  ADVISORY  WRITE 102 " + own + "0 EOF",
        "2: FLOCK  ADVISORY  READ 103 " + mounts + "0 EOF", "3: FLOCK  ADVISORY  WRITE 104 " + another + "0 EOF",
        "4: FLOCK  ADVISORY  WRITE -1 " + own + "0 EOF",    "5: FLOCK  ADVISORY  READ 105 " + own + "0 EOF",
    };
    std::string text;
    for (const std::string& line : locks) text += line + "\n";
    d.write("proc/locks", text);
    d.write("proc/101/status", "Name:\tlumetry\nUid:\t1000\t1001\t1000\t1000\n");
    d.symlink("/opt/lumetry/bin/lumetry (deleted)", "proc/101/exe");
    // 105 has ended.
    for (const char* pid : {"102", "103", "104"}) d.write(std::string("proc/") + pid + "/status", "Name:\tx\n");
    const std::vector<LockHolders::Holder> holders = LockHolders::of(d / "locked", {}, d / "proc");
    ASSERT_EQ(pidsOf(holders), (std::vector<pid_t>{0, 101, 103}));
    const auto first = std::find_if(holders.begin(), holders.end(), [](const auto& h) { return h.pid == 101; });
    EXPECT_EQ(first->user, 1001u);
    EXPECT_EQ(first->program, "lumetry");
    for (const auto& holder : holders) {
        if (holder.pid == 101) continue;
        EXPECT_EQ(holder.user, std::nullopt) << holder.pid;
        EXPECT_EQ(holder.program, "") << holder.pid;
    }
}

// Only a lock that keeps the one tried from being taken holds it: an flock
// only an flock, one byte only a process's or an open file description's
// lock over that byte, read or write. SQLite's locks on a history file lie
// elsewhere and hold nothing of its one byte.
TEST(LockHolders, OnlyALockInTheWayOfTheOneTriedHoldsIt)
{
    test::TempDir d;
    d.write("locked", "");
    struct stat st {};
    ASSERT_EQ(::stat((d / "locked").c_str(), &st), 0);
    char spelled[64];
    std::snprintf(spelled, sizeof spelled, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    struct Case {
        const char* lock;  // type, mode and range, as /proc/locks spells them
        bool holdsTheFlock;
        bool holdsByte100;
    };
    const Case cases[] = {
        {"FLOCK  ADVISORY  WRITE # 0 EOF", true, false},
        {"FLOCK  ADVISORY  READ # 0 EOF", true, false},
        {"POSIX  ADVISORY  READ # 0 EOF", false, true},
        {"OFDLCK ADVISORY  WRITE # 0 EOF", false, true},
        {"POSIX  ADVISORY  WRITE # 99 99", false, false},
        {"POSIX  ADVISORY  WRITE # 100 100", false, true},
        {"OFDLCK ADVISORY  READ # 101 EOF", false, false},
        {"OFDLCK ADVISORY  READ # 100 EOF", false, true},
        {"POSIX  ADVISORY  READ # 1073741824 1073742335", false, false},
        {"LEASE  ACTIVE    READ # 0 EOF", false, false},
    };
    d.write("proc/200/status", "Name:\tx\nUid:\t0\t0\t0\t0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        std::string line = std::string("1: ") + c.lock + "\n";
        line.replace(line.find('#'), 1, std::string("200 ") + spelled);
        d.write("proc/locks", line);
        EXPECT_EQ(!LockHolders::of(d / "locked", {}, d / "proc").empty(), c.holdsTheFlock);
        EXPECT_EQ(!LockHolders::of(d / "locked", {off_t(100)}, d / "proc").empty(), c.holdsByte100);
    }
}

// The file at `path` as /proc spells the device and inode of its locks.
std::string spelledFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return text;
}

// Makes the file "locked" in `d`, and spells it as /proc does.
std::string madeToLock(test::TempDir& d)
{
    d.write("locked", "");
    return spelledFile(d / "locked");
}

// A lock is the file's only where /proc spells its very inode: not one whose
// number begins with the file's, nor one whose number the file's begins with.
TEST(LockHolders, ALockIsTheFilesOnlyByItsWholeInodeNumber)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    d.write("proc/201/status", "Name:\tx\nUid:\t0\t0\t0\t0\n");
    struct Case {
        std::string file;
        bool held;
    };
    const Case cases[] = {
        {own, true},
        {own + "4", false},
        {own + "0", false},
        {own.substr(0, own.size() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        d.write("proc/locks", "1: FLOCK  ADVISORY  WRITE 201 " + c.file + " 0 EOF\n");
        EXPECT_EQ(pidsOf(LockHolders::of(d / "locked", {}, d / "proc")),
                  c.held ? std::vector<pid_t>{201} : std::vector<pid_t>{});
    }
}

// A process is one holder however many of its locks /proc lists: two flocks
// through two descriptors, a lock over bytes beside them, or one line listed
// twice, as a read of /proc/locks in parts may while other locks come and go.
TEST(LockHolders, AProcessHoldingSeveralLocksIsOneHolder)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    d.write("proc/201/status", "Name:\tx\nUid:\t0\t0\t0\t0\n");
    d.write("proc/202/status", "Name:\ty\nUid:\t0\t0\t0\t0\n");
    d.write("proc/locks", "1: FLOCK  ADVISORY  READ 201 " + own + " 0 EOF\n" + "2: FLOCK  ADVISORY  READ 202 " + own +
                              " 0 EOF\n" + "3: FLOCK  ADVISORY  READ 201 " + own + " 0 EOF\n" +
                              "4: POSIX  ADVISORY  READ 201 " + own + " 0 EOF\n" + "4: POSIX  ADVISORY  READ 201 " +
                              own + " 0 EOF\n");
    EXPECT_EQ(pidsOf(LockHolders::of(d / "locked", {.everyLock = true}, d / "proc")), (std::vector<pid_t>{201, 202}));
}

// A lock /proc ties to no process (an open file description's, or an flock
// whose taker ended and left it to a child) is held by each process this one
// may look into whose descriptor shows it; one that none shows is held by
// someone it may not look into, also beside such a lock of ours.
TEST(LockHolders, AnUntiedLockNoDescriptorShowsIsSomeoneElsesBesideOneOfOurs)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    // Taken by 555 and 556, which have ended; 300 kept 555's.
    const std::string ours = "FLOCK  ADVISORY  READ 555 " + own + " 0 EOF";
    const std::string theirs = "FLOCK  ADVISORY  READ 556 " + own + " 0 EOF";
    d.write("proc/300/status", "Name:\tflock\nUid:\t0\t0\t0\t0\n");
    d.write("proc/300/fdinfo/3", "pos:\t0\nflags:\t02\nlock:\t1: " + ours + "\n");
    struct Case {
        const char* what;
        std::vector<std::string> locks;
        std::vector<pid_t> holders;
    };
    const Case cases[] = {
        {"ours alone", {ours}, {300}},
        {"theirs alone", {theirs}, {0}},
        {"ours and theirs", {ours, theirs}, {0, 300}},
        {"theirs and ours", {theirs, ours}, {0, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (std::size_t i = 0; i < c.locks.size(); ++i) text += std::to_string(i + 1) + ": " + c.locks[i] + "\n";
        d.write("proc/locks", text);
        EXPECT_EQ(pidsOf(LockHolders::of(d / "locked", {}, d / "proc")), c.holders);
    }
}

// A process's own lock (fcntl) dies with its process: one whose process
// /proc doesn't show (it has just ended, or runs in a pid namespace this one
// can't see, as a container sharing the home) is nobody else's, also beside
// someone else's. An flock or an open file description's outlives its taker:
// one no descriptor shows stays someone else's.
TEST(LockHolders, AProcessLockWhoseProcessIsUnseenIsNobodyElses)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    // No process of this /proc has pid 700.
    const std::string unseen = "POSIX  ADVISORY  WRITE 700 " + own + " 0 EOF";
    const std::string unnamed = "POSIX  ADVISORY  WRITE 0 " + own + " 0 EOF";
    const std::string flock = "FLOCK  ADVISORY  WRITE 700 " + own + " 0 EOF";
    const std::string description = "OFDLCK ADVISORY  WRITE -1 " + own + " 0 EOF";
    struct Case {
        const char* what;
        std::vector<std::string> locks;
        std::vector<pid_t> holders;
        bool someoneElse;
        std::string words;
    };
    const Case cases[] = {
        {"a process's lock", {unseen}, {700}, false, "a program Lumetry can't see (pid 700)"},
        {"one /proc names no process for", {unnamed}, {0}, false, "a program Lumetry can't see"},
        {"beside someone else's flock", {flock, unseen}, {0, 700}, false, "a program Lumetry can't see (pid 700)"},
        {"an flock", {flock}, {0}, true, "another user"},
        {"an open file description's", {description}, {0}, true, "another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (std::size_t i = 0; i < c.locks.size(); ++i) text += std::to_string(i + 1) + ": " + c.locks[i] + "\n";
        d.write("proc/locks", text);
        const std::vector<LockHolders::Holder> holders = LockHolders::of(d / "locked", {.everyLock = true}, d / "proc");
        EXPECT_EQ(pidsOf(holders), c.holders);
        EXPECT_EQ(LockHolders::heldBySomeoneElse(holders), c.someoneElse);
        EXPECT_EQ(LockHolders::described(holders), c.words);
    }
}

// /proc/locks as it reads first, and as it reads every time after.
class LocksThatChange : public FileSource {
public:
    LocksThatChange(std::string first, std::string after) : first_(std::move(first)), after_(std::move(after)) {}
    bool read(const std::string& path, std::string& out) const override
    {
        if (!path.ends_with("/locks")) return FileSource::read(path, out);
        out = readBefore_ ? after_ : first_;
        readBefore_ = true;
        return true;
    }

private:
    std::string first_, after_;
    mutable bool readBefore_ = false;
};

// A lock /proc ties to no process it shows, and no descriptor shows, is
// looked for once more: one let go of meanwhile (its flock's last descriptor
// closed, its process ended) holds nothing.
TEST(LockHolders, AnUntiedLockGoneAtTheSecondLookHoldsNothing)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    // This /proc shows no process at all.
    const std::string flock = "1: FLOCK  ADVISORY  WRITE 556 " + own + " 0 EOF\n";
    const std::string posix = "2: POSIX  ADVISORY  WRITE 700 " + own + " 0 EOF\n";
    struct Case {
        const char* what;
        std::string first, second;
        std::vector<pid_t> holders;
    };
    const Case cases[] = {
        {"an flock let go", flock, "", {}},
        {"a process's lock whose process ended", posix, "", {}},
        {"one of two let go", flock + posix, posix, {700}},
        {"still held", flock + posix, flock + posix, {0, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LocksThatChange files(c.first, c.second);
        EXPECT_EQ(pidsOf(LockHolders::of(d / "locked", {.everyLock = true}, d / "proc", files)), c.holders);
    }
}

// /proc/locks is read in parts, and a line may come twice where other locks
// came and went between them: a lock the second look lists once is one lock,
// held by the descriptor that shows it; listed twice both times, one of them
// is someone else's.
TEST(LockHolders, AnUntiedLockListedTwiceByOneLookIsOneLock)
{
    test::TempDir d;
    const std::string own = madeToLock(d);
    ASSERT_FALSE(own.empty());
    const std::string ours = "FLOCK  ADVISORY  READ 555 " + own + " 0 EOF\n";
    d.write("proc/300/status", "Name:\tflock\nUid:\t0\t0\t0\t0\n");
    d.write("proc/300/fdinfo/3", "pos:\t0\nflags:\t02\nlock:\t1: " + ours);
    struct Case {
        const char* what;
        std::string first, second;
        std::vector<pid_t> holders;
    };
    const Case cases[] = {
        {"twice, then once", "1: " + ours + "2: " + ours, "1: " + ours, {300}},
        {"once, then twice", "1: " + ours, "1: " + ours + "2: " + ours, {300}},
        {"twice both times", "1: " + ours + "2: " + ours, "1: " + ours + "2: " + ours, {0, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LocksThatChange files(c.first, c.second);
        EXPECT_EQ(pidsOf(LockHolders::of(d / "locked", {}, d / "proc", files)), c.holders);
    }
}

// Who holds a lock, in the words that follow "locked by": another user by
// name where /proc names one, else another user where no process of ours
// holds it, else the first process of ours.
TEST(LockHolders, TheHoldersInWords)
{
    const uid_t me = ::geteuid();
    const uid_t other = me == 65534 ? 0 : 65534;
    using H = LockHolders::Holder;
    const H unknown{};
    const H ours{.pid = 42, .user = me, .program = "flock"};
    const H theirs{.pid = 43, .user = other, .program = "sqlite3"};
    struct Case {
        std::vector<H> holders;
        bool someoneElse;
        std::string words;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{unknown}, true, "another user"},
        {{theirs}, true, "another user, " + userName(other)},
        {{ours}, false, "flock (pid 42)"},
        {{unknown, ours}, false, "flock (pid 42)"},
        {{ours, theirs}, false, "another user, " + userName(other)},
        {{H{.pid = 44, .user = me}}, false, "a program (pid 44)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(LockHolders::heldBySomeoneElse(c.holders), c.someoneElse);
        EXPECT_EQ(LockHolders::described(c.holders), c.words);
    }
}

}  // namespace
}  // namespace lumetry
