/*
 * Sends text through a pipe and compares what comes out, then expects the errno value from a
 * device that refuses writes.
 */
#include "probe/disk/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

namespace lumetry {
namespace {

TEST(WriteAll, WritesEverythingOrGivesTheSystemsReason)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Must fit the pipe's buffer, as nothing reads until the write returns.
    const std::string text(3000, 'x');
    EXPECT_EQ(writeAll(ends[1], text), 0);
    ::close(ends[1]);
    std::string read(4000, '\0');
    std::size_t used = 0;
    // Reaches end of file only because the write end is closed; otherwise read would block.
    for (ssize_t n; (n = ::read(ends[0], read.data() + used, read.size() - used)) > 0;)
        used += static_cast<std::size_t>(n);
    ::close(ends[0]);
    EXPECT_EQ(read.substr(0, used), text);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(writeAll(full, "text"), ENOSPC);
    ::close(full);
}

}  // namespace
}  // namespace lumetry
