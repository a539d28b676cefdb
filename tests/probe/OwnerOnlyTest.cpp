#include "probe/OwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "tests/probe/TempDir.h"
#include "tests/support/FileMode.h"

namespace lumetry {
namespace {

using test::modeOf;
using test::TempDir;

// Private means no bit at all for the group or others, whichever it is. A
// plain file becomes 0600, keeping the owner's own bits when it is private
// already; a folder becomes 0700 whatever it was, since the owner needs all
// of one: one they can't enter or write in (left 0600 or 0500) is no use.
TEST(OwnerOnly, WhatTheGroupOrOthersMayUseIsMadeTheOwnersAlone)
{
    TempDir d;
    const struct {
        bool folder;
        mode_t mode;
        const char* after;
    } cases[] = {
        {false, 0644, "0600"}, {false, 0666, "0600"}, {false, 0640, "0600"}, {false, 0604, "0600"},
        {false, 0610, "0600"}, {false, 0601, "0600"}, {false, 0620, "0600"}, {false, 0602, "0600"},
        {false, 0600, "0600"}, {false, 0400, "0400"}, {true, 0755, "0700"},  {true, 0750, "0700"},
        {true, 0710, "0700"},  {true, 0701, "0700"},  {true, 0700, "0700"},  {true, 0500, "0700"},
        {true, 0600, "0700"},  {true, 0640, "0700"},  {true, 0666, "0700"},  {true, 0300, "0700"},
        {true, 0000, "0700"},  {true, 0777, "0700"},
    };
    for (const auto& c : cases) {
        const std::string name = (c.folder ? "folder-" : "file-") + std::to_string(c.mode);
        SCOPED_TRACE(name);
        if (c.folder)
            d.mkdir(name);
        else
            d.write(name, "kept");
        ASSERT_EQ(::chmod((d / name).c_str(), c.mode), 0);
        if (!c.folder) {
            EXPECT_EQ(OwnerOnly::is(c.mode), modeOf(d / name) == c.after);
        }
        EXPECT_EQ(OwnerOnly::makeAt(d / name), 0);
        EXPECT_EQ(modeOf(d / name), c.after);
    }
}

// Only a plain file or folder of this user, reached without a link at its
// last name, is ever changed: a link's target, a pipe, what isn't there and
// anything of another user are left as they are, however they are reached.
TEST(OwnerOnly, WhatIsNotAFileOrFolderOfOursIsLeftAsItIs)
{
    TempDir d;
    d.write("target", "someone's");
    ASSERT_EQ(::chmod((d / "target").c_str(), 0644), 0);
    d.symlink(d / "target", "link");
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    for (const char* name : {"link", "pipe", "missing"}) EXPECT_EQ(OwnerOnly::makeAt(d / name), 0) << name;
    EXPECT_EQ(modeOf(d / "target"), "0644");
    EXPECT_EQ(modeOf(d / "pipe"), "0644");
    EXPECT_EQ(OwnerOnly::openFile(d / "link").failure, "it is a link");
    EXPECT_EQ(OwnerOnly::openFile(d / "pipe").failure, "it is not a plain file");
    EXPECT_EQ(modeOf(d / "target"), "0644");

    if (::getuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    d.write("theirs", "theirs");
    d.mkdir("their-folder");
    for (const char* name : {"theirs", "their-folder"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::chown((d / name).c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod((d / name).c_str(), 0755), 0);
        EXPECT_EQ(OwnerOnly::makeAt(d / name), 0);
        const FileDescriptor fd(::open((d / name).c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        ASSERT_TRUE(fd && ::fstat(fd.get(), &st) == 0);
        EXPECT_EQ(OwnerOnly::make(fd.get(), st), EPERM);
        EXPECT_EQ(modeOf(d / name), "0755");
    }
    EXPECT_EQ(OwnerOnly::openFile(d / "theirs").failure, OwnerOnly::anotherUsers);
    EXPECT_EQ(modeOf(d / "theirs"), "0755");
}

// A file opened to be locked is made for its owner alone whatever the umask,
// and one of ours left open to others is made private as it is opened.
TEST(OwnerOnly, AFileOpenedIsItsOwnersAloneWhateverTheUmask)
{
    TempDir d;
    for (const mode_t mask : {mode_t(022), mode_t(0)}) {
        SCOPED_TRACE(std::to_string(mask));
        const test::ScopedUmask masked(mask);
        const std::string made = d / ("made-" + std::to_string(mask));
        const OwnerOnly::OpenedFile opened = OwnerOnly::openFile(made);
        ASSERT_TRUE(opened.fd) << opened.failure;
        EXPECT_EQ(modeOf(made), "0600");
    }
    d.write("left", "kept");
    ASSERT_EQ(::chmod((d / "left").c_str(), 0666), 0);
    const OwnerOnly::OpenedFile left = OwnerOnly::openFile(d / "left");
    ASSERT_TRUE(left.fd) << left.failure;
    EXPECT_EQ(modeOf(d / "left"), "0600");
    EXPECT_EQ(left.status.st_size, 4);
}

}  // namespace
}  // namespace lumetry
