#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/PathParts.h"

namespace lumetry {
namespace {

struct PathCase {
    std::string path;
    std::string fileName;
    std::string parent;
    std::string normalised;
    std::vector<std::string> pieces;
};

// The edge cases on which the copies this replaced disagreed: a trailing
// slash (a name, or an empty one), the empty path ("/" or nothing) and a
// relative one (its parent "/" or none).
TEST(PathParts, SplitsAtSlashes)
{
    const std::vector<PathCase> cases = {
        {"/home/me/file.txt", "file.txt", "/home/me", "/home/me/file.txt", {"home", "me", "file.txt"}},
        {"/home/me/", "me", "/home", "/home/me", {"home", "me"}},
        {"/home/me///", "me", "/home", "/home/me", {"home", "me"}},
        {"/a", "a", "/", "/a", {"a"}},
        {"/", "/", "/", "/", {}},
        {"//", "/", "/", "/", {}},
        {"", "", "", "/", {}},
        {"//x", "x", "/", "/x", {"x"}},
        {"/a//b/./c", "c", "/a//b/.", "/a/b/c", {"a", "b", "c"}},
        {"/a/../b", "b", "/a/..", "/a/../b", {"a", "..", "b"}},
        {"name", "name", "", "/name", {"name"}},
        {"dir/name/", "name", "dir", "/dir/name", {"dir", "name"}},
        {"dir//name", "name", "dir", "/dir/name", {"dir", "name"}},
        {"/caf\xC3\xA9/\xFF", "\xFF", "/caf\xC3\xA9", "/caf\xC3\xA9/\xFF", {"caf\xC3\xA9", "\xFF"}},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(PathParts::fileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(PathParts::parent(c.path), c.parent) << c.path;
        EXPECT_EQ(PathParts::normalised(c.path), c.normalised) << c.path;
        const std::vector<std::string_view> pieces = PathParts::pieces(c.path);
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.path;
    }
}

TEST(PathParts, Below)
{
    using PathParts::below;
    EXPECT_EQ(below("/a/b/c", "/a"), "b/c");
    EXPECT_EQ(below("/a/b/c", "/a/"), "b/c");
    EXPECT_EQ(below("/a/b", "/"), "a/b");
    EXPECT_EQ(below("/a/b/", "/a"), "b/");
    EXPECT_EQ(below("/a/", "/a"), std::nullopt);  // the folder itself, spelt with a slash
    for (const auto& [path, folder] : std::vector<std::pair<std::string, std::string>>{
             {"/a", "/a"}, {"/ab", "/a"}, {"/a", "/a/b"}, {"/", "/"}, {"a/b", "/a"}, {"/a/b", ""}, {"", "/"}}) {
        EXPECT_EQ(below(path, folder), std::nullopt) << path << " in " << folder;
    }
}

TEST(PathParts, ChildHasOneSlashBefore)
{
    EXPECT_EQ(PathParts::child("/home/me", "x"), "/home/me/x");
    EXPECT_EQ(PathParts::child("/home/me/", "x"), "/home/me/x");
    EXPECT_EQ(PathParts::child("/", "x"), "/x");
    EXPECT_EQ(PathParts::child("", "x"), "/x");
}

// A path inside the real home is spelled under the home as given; one
// outside it, or beside it under a longer name, stays as it is.
TEST(PathParts, ReRootedOnlyInsideTheFolder)
{
    using PathParts::rerooted;
    EXPECT_EQ(rerooted("/real/me", "/real/me", "/home/me"), "/home/me");
    EXPECT_EQ(rerooted("/real/me/.cache/x", "/real/me", "/home/me"), "/home/me/.cache/x");
    EXPECT_EQ(rerooted("/real/meadow/x", "/real/me", "/home/me"), "/real/meadow/x");
    EXPECT_EQ(rerooted("/elsewhere", "/real/me", "/home/me"), "/elsewhere");
}

// Walking up by parent ends at the root, or at nothing for a relative path,
// which are their own parents.
TEST(PathParts, WalkingUpEnds)
{
    for (const std::string start : {"/a/b/c/", "//x//y", "a/b/c"}) {
        std::string_view p = start;
        for (int steps = 0; steps < 3; ++steps) p = PathParts::parent(p);
        EXPECT_EQ(p, start.starts_with('/') ? "/" : "") << start;
        EXPECT_EQ(PathParts::parent(p), p) << start;
    }
}

TEST(PathParts, TildeOnlyForTheHomeAndWhatIsInIt)
{
    struct Case {
        const char* path;
        const char* home;
        const char* shown;
    };
    for (const Case& c :
         {Case{"/Users/me", "/Users/me", "~"}, Case{"/Users/me/Downloads/x", "/Users/me", "~/Downloads/x"},
          Case{"/Users/mea/x", "/Users/me", "/Users/mea/x"}, Case{"/Users/me/x", "/Users/me/", "~/x"},
          Case{"/x", "/", "/x"}}) {
        EXPECT_EQ(PathParts::tilde(c.path, c.home), c.shown) << c.path << " in " << c.home;
    }
}

}  // namespace
}  // namespace lumetry
