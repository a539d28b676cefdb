/*
 * Creates a folder path from the top down, stopping at the first error without removing what it
 * made.
 */
#include "probe/PrivateFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/base/PathParts.h"

namespace lumetry {

namespace {

int makeFolder(const std::string& p)
{
    if (::mkdir(p.c_str(), 0700) == 0) return 0;
    const int error = errno;
    // Another process may have made the folder since the caller's check; anything but a folder
    // there becomes ENOTDIR.
    if (error == EEXIST && isFolder(p)) return 0;
    return error == EEXIST ? ENOTDIR : error;
}

}  // namespace

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int makePrivateFolders(std::string_view folder)
{
    // Parents first, each only when missing.
    std::string prefix = folder.starts_with('/') ? "" : ".";
    for (const std::string_view piece : PathParts::pieces(folder)) {
        // For a relative folder with pieces a and b, prefix is ./a, then ./a/b.
        prefix.append("/").append(piece);
        if (isFolder(prefix)) continue;
        if (const int error = makeFolder(prefix)) return error;
    }
    return 0;
}

}  // namespace lumetry
