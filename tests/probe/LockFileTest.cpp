#include "probe/LockFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/probe/TempDir.h"
#include "tests/support/FileMode.h"
#include "tests/support/HeldByAChild.h"

namespace lumetry {
namespace {

using Result = LockFile::Result;
using test::slurp;
using test::TempDir;

// One holder at a time; the file, its owner's alone, names the holder as a
// Qt lock file does and goes when it lets go, and then another takes it.
TEST(LockFile, OneHolderAtATimeAndTheFileGoesWithIt)
{
    TempDir d;
    const std::string path = d / "lumetry.lock";
    LockFile first(path), second(path);
    ASSERT_EQ(first.tryLock(), Result::taken) << first.failure();
    EXPECT_EQ(test::modeOf(path), "0600");
    EXPECT_TRUE(slurp(path).starts_with(std::to_string(::getpid()) + "\n")) << slurp(path);
    EXPECT_EQ(second.tryLock(), Result::held);
    test::HeldByAChild child(::geteuid(), [&] { return LockFile(path).tryLock() == Result::held; });
    EXPECT_TRUE(child.ready()) << "another process found it free";
    first.unlock();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(second.tryLock(), Result::taken) << second.failure();
}

// A holder that ended without letting go leaves its file: the next one takes
// it over, and it is made private on the way.
TEST(LockFile, AFileLeftByAHolderThatEndedIsTakenOver)
{
    TempDir d;
    const std::string path = d / "lumetry.lock";
    const pid_t pid = ::fork();
    if (pid == 0) {
        static LockFile left(path);
        ::_exit(left.tryLock() == Result::taken ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    LockFile next(path);
    EXPECT_EQ(next.tryLock(), Result::taken) << next.failure();
    EXPECT_EQ(test::modeOf(path), "0600");
}

// Holders letting go remove the file while others are about to take it: a
// lock taken on a file no longer there is never counted as held, so no two
// hold it at once.
TEST(LockFile, NoTwoHoldItWhileHoldersComeAndGo)
{
    TempDir d;
    const std::string path = d / "lumetry.lock";
    constexpr int threads = 8, rounds = 1000;
    std::atomic<int> inside{0}, most{0}, taken{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                LockFile lock(path);
                if (lock.tryLock() != Result::taken) continue;
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                ++taken;
                std::this_thread::yield();
                --inside;
            }
        });
    }
    for (std::thread& thread : running) thread.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_GT(taken.load(), 0);
}

// Whatever is at the name and is no plain file of ours is refused and left.
TEST(LockFile, WhatIsNoPlainFileOfOursIsRefusedAndLeftAsItIs)
{
    TempDir d;
    d.write("target", "someone's");
    d.symlink(d / "target", "link.lock");
    d.mkdir("folder.lock");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"link.lock", "it is a link"}, {"folder.lock", "Is a directory"}};
    for (const auto& c : cases) {
        LockFile lock(d / c.name);
        EXPECT_EQ(lock.tryLock(), Result::failed) << c.name;
        EXPECT_EQ(lock.failure(), c.why);
    }
    EXPECT_EQ(slurp(d / "target"), "someone's");
    EXPECT_TRUE(std::filesystem::is_symlink(d / "link.lock"));
}

}  // namespace
}  // namespace lumetry
