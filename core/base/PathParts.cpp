/*
 * Splits, compares and rebuilds slash-separated paths as plain text, without asking the file
 * system. The functions that take a path apart return views into the caller's characters, which
 * must outlive them; those that build a path return new strings. below decides what lies inside a
 * folder, and rerooted and tilde rely on it.
 */
#include "core/base/PathParts.h"

namespace lumetry::PathParts {

namespace {

// Without trailing slashes, except the one that is the root.
std::string_view trimmed(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::vector<std::string_view> pieces(std::string_view path)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // At start == size this reads one last empty piece, which is dropped; start then passes the
    // size and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") out.push_back(piece);
        start = end + 1;
    }
    return out;
}

std::string_view fileName(std::string_view path)
{
    path = trimmed(path);
    if (path == "/") return path;
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view parent(std::string_view path)
{
    path = trimmed(path);
    if (path == "/") return path;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Keeping the slash lets the root survive: "/a" leaves "/", while "/a/b" leaves "/a/", trimmed
    // to "/a".
    return trimmed(path.substr(0, slash + 1));
}

std::optional<std::string_view> below(std::string_view path, std::string_view folder)
{
    folder = trimmed(folder);
    if (folder.empty()) return std::nullopt;
    // Length of the folder plus its slash; the root is its own slash. For "/a" it is 3, so "/a/b"
    // gives "b" and "/abc" fails at index 2. The size test must come first to keep that index in
    // range.
    const std::size_t skip = folder == "/" ? 1 : folder.size() + 1;
    if (path.size() <= skip || !path.starts_with(folder) || path[skip - 1] != '/') return std::nullopt;
    return path.substr(skip);
}

std::string child(std::string_view folder, std::string_view name)
{
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    if (!out.ends_with('/')) out.push_back('/');
    out.append(name);
    return out;
}

std::string rerooted(std::string_view path, std::string_view from, std::string_view to)
{
    // Needs its own test, since below gives nothing for the folder itself.
    if (path == from) return std::string(to);
    if (const auto rest = below(path, from)) return child(to, *rest);
    return std::string(path);
}

std::string normalised(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (const std::string_view piece : pieces(path)) out.append("/").append(piece);
    return out.empty() ? "/" : out;
}

std::string tilde(std::string_view path, std::string_view home)
{
    if (path == home) return "~";
    // With "/" as home, every absolute path would otherwise gain a "~".
    if (const auto inside = below(path, home); inside && home != "/") return "~/" + std::string(*inside);
    return std::string(path);
}

}  // namespace lumetry::PathParts
