/*
 * Writes a whole text to a descriptor, going on after short writes; gives 0 or an error number.
 */
#include "probe/disk/WriteAll.h"

#include <unistd.h>

#include <cerrno>

namespace lumetry {

int writeAll(int fd, std::string_view text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // Interrupted before anything was written, so `done` still holds.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return errno ? errno : EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace lumetry
