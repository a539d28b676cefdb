/*
 * Moves ownership of one descriptor between objects, any negative number meaning none is held.
 */
#include "probe/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace lumetry {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) reset(other.release());
    return *this;
}

int FileDescriptor::release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileDescriptor::reset(int fd) noexcept
{
    // Resetting to the number already held must not close it, or fd_ would name a closed
    // descriptor.
    if (fd_ >= 0 && fd_ != fd) {
        const int saved = errno;
        ::close(fd_);
        errno = saved;
    }
    fd_ = fd;
}

int FileDescriptor::close() noexcept
{
    if (fd_ < 0) return 0;
    // The descriptor is gone whatever close says (Linux never retries it).
    const int result = ::close(release());
    return result == 0 ? 0 : errno;
}

}  // namespace lumetry
