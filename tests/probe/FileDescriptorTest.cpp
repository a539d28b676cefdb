/*
 * Checks that an owning file descriptor is closed once through moves, reset, release and explicit
 * close, and that its destructor leaves errno alone. The tests keep the raw number beside the
 * owner and ask the kernel about it, which holds only while nothing else in the process opens a
 * file and is given the freed number.
 */
#include "probe/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(FileDescriptor, ClosesExactlyOnceWhereverItEnds)
{
    int raw = -1;
    {
        FileDescriptor fd(openNull());
        raw = fd.get();
        ASSERT_TRUE(isOpen(raw));
        FileDescriptor moved(std::move(fd));
        EXPECT_FALSE(fd.isOpen());
        EXPECT_EQ(moved.get(), raw);
        FileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(isOpen(raw));
    }
    EXPECT_FALSE(isOpen(raw));

    FileDescriptor replaced(openNull());
    const int first = replaced.get();
    // The new descriptor is opened while the first is still held, so the two numbers differ and
    // the check on the first can't see the second.
    replaced.reset(openNull());
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(replaced.get()));

    FileDescriptor kept(openNull());
    const int released = kept.release();
    {
        // After release there is nothing to hand over, so the end of this scope must close
        // nothing.
        FileDescriptor gone = std::move(kept);
    }
    EXPECT_TRUE(isOpen(released));
    ::close(released);
}

// The error a caller reports after giving up must survive the clean-up.
TEST(FileDescriptor, ClosingKeepsErrno)
{
    {
        FileDescriptor fd(openNull());
        errno = EACCES;
    }
    EXPECT_EQ(errno, EACCES);
    FileDescriptor bad(::open("/nonexistent-folder/x", O_RDONLY));
    EXPECT_FALSE(bad);
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileDescriptor, CloseReportsItsOwnFailure)
{
    FileDescriptor fd(openNull());
    const int raw = fd.get();
    EXPECT_EQ(fd.close(), 0);
    EXPECT_FALSE(isOpen(raw));
    EXPECT_EQ(fd.close(), 0);   // nothing held any more
    FileDescriptor stale(raw);  // already closed: the kernel says so
    EXPECT_EQ(stale.close(), EBADF);
}

}  // namespace
}  // namespace lumetry
