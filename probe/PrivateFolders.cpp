#include "probe/PrivateFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace lumetry {

namespace {

int makeFolder(const std::string& p)
{
    if (::mkdir(p.c_str(), 0700) == 0) return 0;
    const int error = errno;
    if (error == EEXIST && isFolder(p)) return 0;
    return error == EEXIST ? ENOTDIR : error;
}

}  // namespace

bool isFolder(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int makePrivateFolders(std::string_view folder)
{
    // Parents first, each only when missing.
    std::string prefix;
    std::string_view rest = folder;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/', 1);
        const std::string_view part = rest.substr(0, slash);
        prefix.append(part);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        if (prefix == "/" || part == "/") continue;
        if (isFolder(prefix)) continue;
        if (const int error = makeFolder(prefix)) return error;
    }
    return 0;
}

}  // namespace lumetry
