#include "probe/FileSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "tests/probe/TempDir.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

// Makes the file `size` bytes long (holes read as zeros) ending in 'z'.
bool resize(const std::string& path, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool done =
        ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::pwrite(fd, "z", 1, static_cast<off_t>(size - 1)) == 1;
    ::close(fd);
    return done;
}

// A file up to the limit is read whole; one byte more is no read at all,
// whether the file is opened for the read, held open from the start, or
// held open while it grows past the limit.
TEST(FileSourceTest, AFileLongerThanTheLimitIsNotRead)
{
    ASSERT_EQ(FileSource::maxBytes, std::size_t{16} << 20);
    test::TempDir dir;
    const std::string path = dir / "long";
    const FileSource files;
    for (const std::size_t size :
         {FileSource::maxBytes - 1, FileSource::maxBytes, FileSource::maxBytes + 1, FileSource::maxBytes * 2}) {
        ASSERT_TRUE(resize(path, size));
        const bool whole = size <= FileSource::maxBytes;
        // Each read into a string of its own: one grown by an earlier read
        // takes a longer first piece.
        std::string text = "old";
        EXPECT_EQ(files.read(path, text), whole) << size;
        EXPECT_EQ(text.size(), whole ? size : 0) << size;
        KeptFile kept;
        std::string keptText = "old";
        EXPECT_EQ(files.readKept(path, kept, keptText), whole) << size;
        EXPECT_EQ(keptText.size(), whole ? size : 0) << size;
        EXPECT_EQ(kept.isOpen(), whole) << size;
        if (whole) {
            EXPECT_EQ(text.back(), 'z') << size;
            EXPECT_EQ(keptText.back(), 'z') << size;
        }
        ::unlink(path.c_str());
    }

    KeptFile held;
    std::string first, grown = "old";
    ASSERT_TRUE(resize(path, FileSource::maxBytes));
    ASSERT_TRUE(files.readKept(path, held, first));
    ASSERT_TRUE(resize(path, FileSource::maxBytes + 1));
    EXPECT_FALSE(files.readKept(path, held, grown));
    EXPECT_TRUE(grown.empty());
    EXPECT_FALSE(held.isOpen());
}

// Only a file of the kernel's own /proc is read as one: an ordinary file
// holding what a /proc file holds is not, nor is a copy mounted over a /proc
// file (as a container's tools mount their own meminfo), though its path
// is the kernel's.
TEST(FileSourceTest, ReadProcReadsOnlyTheKernelsOwnProcFiles)
{
    const FileSource files;
    std::string text = "old";
    EXPECT_TRUE(files.readProc("/proc/self/stat", text));
    EXPECT_TRUE(text.starts_with(std::to_string(::getpid()) + " (")) << text;

    test::TempDir dir;
    std::string meminfo;
    ASSERT_TRUE(files.read("/proc/meminfo", meminfo));
    dir.write("meminfo", meminfo);
    text = "old";
    EXPECT_FALSE(files.readProc(dir / "meminfo", text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(files.readProc(dir / "missing", text));

    dir.write("meminfo", "MemTotal: 1 kB\n");
    const int answer = testing::withBindMounts({{dir / "meminfo", "/proc/meminfo"}}, [&] {
        std::string copy, proc = "old";
        int failures = 0;
        if (!files.read("/proc/meminfo", copy) || copy != "MemTotal: 1 kB\n") failures |= 1;  // the copy is there
        if (files.readProc("/proc/meminfo", proc) || !proc.empty()) failures |= 2;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace lumetry
