#include "probe/FileSource.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "probe/FileDescriptor.h"
#include "probe/OpenToRead.h"

namespace lumetry {

namespace {

// The whole file from its start. A fresh descriptor is read on to the end. A
// held one is read at offsets, so its position never moves, and a short read
// of less than half a page ends it: a regular file gives less than asked only
// at its end, and a /proc file of one record is made whole at the first read.
// A /proc list (vmstat, a process's maps) comes at most a page at a time, cut
// where its next line wouldn't fit, so a longer piece is read on to the end;
// asking past the end makes the kernel write the file once more, which the
// short files read for every process never pay.
enum class Descriptor { fresh, held };
constexpr std::size_t wholeAtOnce = 2048;

bool readWhole(int fd, std::string& out, Descriptor descriptor)
{
    const bool held = descriptor == Descriptor::held;
    std::size_t used = 0;
    if (out.capacity() < 4096) out.reserve(4096);
    out.resize(out.capacity());
    for (;;) {
        // Never less than half a page asked: a short piece then says the end has come.
        if (out.size() - used < wholeAtOnce) out.resize(std::min(out.size() * 2, FileSource::maxBytes + 1));
        const std::size_t wanted = out.size() - used;
        const ssize_t n = held ? ::pread(fd, out.data() + used, wanted, static_cast<off_t>(used))
                               : ::read(fd, out.data() + used, wanted);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        used += static_cast<std::size_t>(n);
        // Past the limit before any end: the last piece asked for is one
        // byte, short as the end is, but a file that fills it is too long.
        if (used > FileSource::maxBytes) break;
        if (n == 0 || (held && static_cast<std::size_t>(n) < wholeAtOnce)) {
            out.resize(used);
            return true;
        }
    }
    out.clear();
    return false;
}

// Non-blocking, so that a pipe put where a file was expected cannot hold the
// reading up; only regular files (all of /proc and /sys included) are read.
// With `procOnly`, only one on the file system of /proc, asked of the file
// opened, so nothing can be swapped in after the check.
bool readRegular(const std::string& path, std::string& out, bool procOnly)
{
    // Any other file may be the user's (an app's desktop entry).
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const FileDescriptor fd(procOnly ? ::open(path.c_str(), flags) : openToRead(AT_FDCWD, path.c_str(), flags));
    if (!fd) return false;
    struct stat st {};
    struct statfs fs {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (procOnly && (::fstatfs(fd.get(), &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC))) {
        out.clear();
        return false;
    }
    return readWhole(fd.get(), out, Descriptor::fresh);
}

}  // namespace

bool FileSource::read(const std::string& path, std::string& out) const { return readRegular(path, out, false); }

bool FileSource::readProc(const std::string& path, std::string& out) const { return readRegular(path, out, true); }

bool FileSource::readKept(const std::string& path, KeptFile& file, std::string& out) const
{
    if (file.fd_ && readWhole(file.fd_.get(), out, Descriptor::held)) return true;
    file.fd_.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (file.fd_ && ::fstat(file.fd_.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        readWhole(file.fd_.get(), out, Descriptor::held))
        return true;
    file.fd_.reset();
    out.clear();
    return false;
}

bool FileSource::readLink(const std::string& path, std::string& out) const
{
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return false;
    out.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

namespace {

// The entries from where the folder stands to its end; false when reading
// it failed (a folder removed meanwhile reads as empty).
bool listRest(DIR* dir, std::vector<std::string>& names)
{
    names.clear();
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
    }
    return errno == 0;
}

}  // namespace

bool FileSource::list(const std::string& folder, std::vector<std::string>& names) const
{
    names.clear();
    // It may be the user's (where apps' desktop entries are).
    FileDescriptor fd(openToRead(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!dir) return false;
    fd.release();  // the stream owns it now
    listRest(dir, names);
    ::closedir(dir);
    return true;
}

bool FileSource::listKept(const std::string& folder, KeptFolder& kept, std::vector<std::string>& names) const
{
    if (kept.dir_) {
        ::rewinddir(kept.dir_.get());
        if (listRest(kept.dir_.get(), names)) return true;
    }
    kept.dir_.reset(::opendir(folder.c_str()));
    if (kept.dir_ && listRest(kept.dir_.get(), names)) return true;
    kept.dir_.reset();
    names.clear();
    return false;
}

bool FileSource::exists(const std::string& path) const
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace lumetry
