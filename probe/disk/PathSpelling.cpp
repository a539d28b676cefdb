#include "probe/disk/PathSpelling.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/base/PathParts.h"
#include "core/storage/PathComponents.h"

namespace lumetry::PathSpelling {

namespace {

// As many links as the kernel follows for one path before it gives up.
constexpr int linksAtMost = 40;

// A path resolved one name at a time, as the kernel would walk it.
struct Walk {
    std::string path = "/";
    // A name on the way doesn't exist: what follows it is as written.
    bool missing = false;
    int links = 0;
    // The last step went through a link.
    bool linked = false;

    // Adds `name`, following it when it is a link and `follow` is set;
    // false when the way can't be looked at.
    bool step(std::string_view name, bool follow)
    {
        if (name == "..") {
            path = std::string(PathParts::parent(path));
            return true;
        }
        std::string next = PathParts::child(path, name);
        if (missing || !follow) {
            path = std::move(next);
            return true;
        }
        struct stat status;
        if (::lstat(next.c_str(), &status) != 0) {
            if (errno != ENOENT) return false;
            missing = true;
            path = std::move(next);
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            path = std::move(next);
            return true;
        }
        if (++links > linksAtMost) return false;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
        const std::string_view to(target.data(), static_cast<std::size_t>(length));
        if (to.front() == '/') path = "/";
        for (const std::string_view piece : PathParts::pieces(to)) {
            if (!step(piece, true)) return false;
        }
        linked = true;
        return true;
    }
};

bool atOrInside(std::string_view path, std::string_view folder)
{
    return path == folder || PathParts::below(path, folder).has_value();
}

std::optional<std::string> spelled(std::string_view path, bool followLast)
{
    if (!PathComponents::isAbsolute(path)) return std::nullopt;
    const std::vector<std::string_view> pieces = PathParts::pieces(path);
    Walk walk;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!walk.step(pieces[i], followLast || i + 1 < pieces.size())) return std::nullopt;
    }
    return std::move(walk.path);
}

}  // namespace

std::optional<std::string> of(std::string_view path) { return spelled(path, false); }

std::optional<std::string> followed(std::string_view path) { return spelled(path, true); }

bool reachedWithoutLinks(std::string_view path, std::string_view home)
{
    if (!PathComponents::isAbsolute(path) || !PathComponents::isAbsolute(home)) return false;
    Walk walk;
    for (const std::string_view piece : PathParts::pieces(path)) {
        const bool fromInside = atOrInside(walk.path, home);
        walk.linked = false;
        if (!walk.step(piece, true)) return false;
        if (walk.linked && (fromInside || PathParts::below(walk.path, home))) return false;
    }
    return true;
}

}  // namespace lumetry::PathSpelling
