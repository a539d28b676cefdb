/*
 * Cuts names and parents out of a path by its text alone, without asking the disk.
 */
#include "probe/disk/PathText.h"

#include "probe/Utf8.h"

namespace lumetry::PathText {

bool isUtf8(std::string_view bytes)
{
    // Well-formed text is exactly the text that needs no repair.
    return repairUtf8(bytes) == bytes;
}

std::string lastComponent(std::string_view path)
{
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return "/";
    // Trailing slashes are already left out: "/a/b//" has end 4, slash 2 and start 3, which gives
    // "b".
    const auto slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(start, end - start));
}

std::string parentOf(std::string_view path)
{
    // A trailing slash counts here: "/a/b/" gives "/a/b", not "/a".
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string baseOf(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace lumetry::PathText
