/*
 * Turns path text into lists of pieces and compares those lists piece by piece, so /home/me is no
 * prefix of /home/meg.
 */
#include "core/storage/PathComponents.h"

#include <algorithm>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"

namespace lumetry::PathComponents {

List split(std::string_view path, bool fold)
{
    List pieces;
    for (const std::string_view piece : PathParts::pieces(path)) {
        pieces.push_back(fold ? lowerCase(piece) : std::string(piece));
    }
    return pieces;
}

List resolved(std::string_view path, bool fold)
{
    List pieces;
    // "a/../b" gives just b, and a ".." with nothing before it is dropped, so the result holds no
    // "..".
    for (std::string& piece : split(path, fold)) {
        if (piece != "..") {
            pieces.push_back(std::move(piece));
        } else if (!pieces.empty()) {
            pieces.pop_back();
        }
    }
    return pieces;
}

bool isAbsolute(std::string_view path) { return path.starts_with('/') && path.find('\0') == std::string_view::npos; }

bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The size test comes first because std::equal reads as many pieces of `path` as `prefix` has. An
// empty prefix begins every path.
bool beginsWith(const List& path, const List& prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool contains(const List& path, std::string_view piece)
{
    return std::find(path.begin(), path.end(), piece) != path.end();
}

}  // namespace lumetry::PathComponents
