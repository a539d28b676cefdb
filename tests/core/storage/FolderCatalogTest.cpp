/*
 * Checks how the folder catalogue answers three questions about a path: its category, its
 * explanation and whether its contents may be cleaned. Tables of expected answers cover the mac
 * and Linux layouts, and further tests guard the rows themselves. Every lookup takes the path, the
 * home folder and the profile together, so the same path can get another answer under a different
 * home. A wrong "cleanable" is the costliest mistake, which is why many cases are near misses.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/storage/FolderCatalog.h"
#include "core/storage/RemovalRules.h"

namespace lumetry {
namespace {

// One path with the answers expected of all three lookups. An empty explanation means that the
// folder has no text of its own, not that it is unknown.
struct Answer {
    std::string path;
    StorageCategory category;
    std::optional<std::string> explanation;
    bool cleanable;
};

// Uses EXPECT, so one wrong answer does not hide the rest, and prints the path because many rows
// share a line of code.
void expectAnswers(const std::vector<Answer>& answers, const std::string& home, PathProfile profile)
{
    for (const Answer& a : answers) {
        EXPECT_EQ(FolderCatalog::category(a.path, home, profile), a.category) << a.path;
        EXPECT_EQ(FolderCatalog::explanation(a.path, home, profile), a.explanation) << a.path;
        EXPECT_EQ(FolderCatalog::isCleanable(a.path, home, profile), a.cleanable) << a.path;
    }
}

using C = StorageCategory;

TEST(FolderCatalogMac, SpecifiedAnswers)
{
    // Text belongs to the named folder alone: Library/Caches is explained, while
    // Homebrew/downloads inside it inherits the right to be cleaned but no explanation.
    const std::string caches = "Temporary files that apps rebuild when they need them";
    const std::string modules = "Packages a JavaScript project downloaded. npm or pnpm installs them again";
    // The mac layout ignores letter case and a trailing slash. Place matters as much as name:
    // node_modules is cleanable under code but not under Application Support, .git is never
    // cleanable even inside a cache, and Cargo's registry/cache is cleanable while registry/index
    // is not. /Users/meadow begins with the home path but lies outside it, so it counts as system.
    expectAnswers(
        {
            {"/Users/me", C::other, std::nullopt, false},
            {"/Users/me/Library/Caches", C::other, caches, true},
            {"/Users/me/LIBRARY/caches/", C::other, caches, true},
            {"/Users/me/Library/Caches/Homebrew/downloads", C::developer, std::nullopt, true},
            {"/Users/me/code/site/node_modules", C::developer, modules, true},
            {"/Users/me/code/site/node_modules/pkg/node_modules/lib", C::developer, std::nullopt, true},
            {"/Users/me/Library/Application Support/Code/User/node_modules", C::developer, std::nullopt, false},
            {"/Users/me/Library/Caches/tool/.git", C::developer, "A project's change history", false},
            {"/Users/me/Library/Caches/tool/.git/objects", C::developer, std::nullopt, false},
            {"/Users/me/.cargo/registry/index", C::developer, std::nullopt, false},
            {"/Users/me/.cargo/registry/cache/x", C::developer, std::nullopt, true},
            {"/usr", C::system, "Tools that macOS and developer tools install", false},
            {"/usr/local", C::system, std::nullopt, false},
            {"/private/var/vm/sleepimage", C::system, std::nullopt, false},
            {"/private/var/vm", C::system, "Memory macOS moved to disk, and the files it keeps for sleep", false},
            {"/Users/other/Library/Caches", C::system, std::nullopt, false},
            {"/Users/meadow", C::system, std::nullopt, false},
            {"/Users/me/Documents/x", C::yourFiles, std::nullopt, false},
            {"/Users/me/code/app", C::other, std::nullopt, false},
        },
        "/Users/me", PathProfile::mac);
}

TEST(FolderCatalogMac, TableHasSeventyRows)
{
    const auto& rows = FolderCatalog::entries(PathProfile::mac);
    // ASSERT stops the test on a wrong size, before rows[15] could be read past the end.
    ASSERT_EQ(rows.size(), 70u);
    EXPECT_EQ(rows.front().path, "Library");
    // Fixing the index as well as the content pins the order, so adding or removing an earlier row
    // means updating this number.
    EXPECT_EQ(rows[15], (FolderEntry{"Library/Caches", "Temporary files that apps rebuild when they need them",
                                     C::other, true, false}));
    EXPECT_EQ(rows.back().path, "/opt");
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const FolderEntry& e) { return e.anywhere; }), 6);
}

TEST(FolderCatalogLinux, Answers)
{
    // The closest row wins over its parent: .cache is cleanable and "other", pip inside it is
    // "developer", and lm-studio inside it must not be cleaned. Unlike on the mac, letter case
    // counts here. A node_modules under .config or .var belongs to an installed app, so it is
    // kept.
    expectAnswers(
        {
            {"/home/me", C::other, std::nullopt, false},
            {"/home/me/.cache", C::other, "Temporary files that apps rebuild when they need them", true},
            {"/home/me/.cache/mozilla/firefox", C::other, std::nullopt, true},
            {"/home/me/.cache/pip", C::developer, "Python packages pip downloaded before", true},
            {"/home/me/.cache/lm-studio/models", C::developer, std::nullopt, false},
            {"/home/me/.npm/_cacache", C::developer, std::nullopt, true},
            {"/home/me/.cargo/registry/cache", C::developer, "Rust packages Cargo downloaded before", true},
            {"/home/me/.gradle/caches/x", C::developer, std::nullopt, true},
            {"/home/me/.local/share/pnpm/store/v3", C::developer, std::nullopt, true},
            {"/home/me/.cache/tool/.git", C::developer, "A project's change history", false},
            {"/home/me/.config/Code/User/node_modules", C::developer, std::nullopt, false},
            {"/home/me/.var/app/x/node_modules", C::appData, std::nullopt, false},
            {"/home/me/code/site/node_modules", C::developer,
             "Packages a JavaScript project downloaded. npm or pnpm installs them again", true},
            {"/home/me/.ssh", C::other, "Your keys for signing in to servers. Never remove these", false},
            // ~/.local stands where Library does: app data, explained as the main folder it is.
            {"/home/me/.local", C::appData,
             "One of your main folders: data and programs that your apps and Linux keep for you", false},
            {"/home/me/.local/lib/python3/site.py", C::appData, std::nullopt, false},
            // ~/.local/bin stands where ~/Applications does.
            {"/home/me/.local/bin", C::other, "Programs installed just for you", false},
            {"/home/me/.local/bin/tool", C::other, std::nullopt, false},
            {"/home/me/.local/share/keyrings", C::appData, "Your saved passwords and keys. Never remove these", false},
            {"/home/me/.local/share/Trash/files/x", C::other, std::nullopt, false},
            {"/home/me/Videos", C::yourFiles, "Videos and movie projects", false},
            {"/etc", C::system, "The system's settings", false},
            {"/var/lib/flatpak/app", C::system, std::nullopt, false},
            // Exact names: /home/ME is another user's folder, .CACHE another folder.
            {"/home/ME/.cache/x", C::system, std::nullopt, false},
            {"/home/me/.CACHE/x", C::other, std::nullopt, false},
        },
        "/home/me", PathProfile::linuxHome);
    // No home, or a ".." anywhere: nothing is inside home and nothing is cleanable.
    EXPECT_FALSE(FolderCatalog::isCleanable("/home/me/.cache/x", "/", PathProfile::linuxHome));
    // With "/" as home, the path is judged as a place outside any home and falls to system.
    EXPECT_EQ(FolderCatalog::category("/home/me/.cache/x", "/", PathProfile::linuxHome), C::system);
    // This path starts in the cache but resolves to Documents, so judging it by its beginning
    // would offer personal files for cleaning.
    EXPECT_FALSE(FolderCatalog::isCleanable("/home/me/.cache/../Documents/x", "/home/me", PathProfile::linuxHome));
    // Single dots and doubled slashes change nothing about where a path leads, so they are dropped
    // rather than refused.
    EXPECT_TRUE(FolderCatalog::isCleanable("/home/me/./.cache//x", "/home/me", PathProfile::linuxHome));
    // A relative path or home, or a NUL byte, is never placed inside home.
    EXPECT_FALSE(FolderCatalog::isCleanable("home/me/.cache/x", "/home/me", PathProfile::linuxHome));
    // The home needs a leading slash too; otherwise the two cannot be compared.
    EXPECT_FALSE(FolderCatalog::isCleanable("/home/me/.cache/x", "home/me", PathProfile::linuxHome));
    // The length is given because a string built from the literal alone would end at the NUL, and
    // node_modules would never reach the check. The count is 13 + 1 + 13 = 27.
    EXPECT_FALSE(FolderCatalog::isCleanable(std::string("/home/me/code\0/node_modules", 27), "/home/me",
                                            PathProfile::linuxHome));
    EXPECT_EQ(FolderCatalog::category("/home/me/.cache/x", "home/me", PathProfile::linuxHome), C::system);
    // A bad home spoils only the answers that depend on home; absolute system folders keep theirs.
    EXPECT_EQ(FolderCatalog::explanation("/etc", "home/me", PathProfile::linuxHome), "The system's settings");
    EXPECT_EQ(FolderCatalog::explanation("etc", "/home/me", PathProfile::linuxHome), std::nullopt);
}

// A main folder is refused as "one of your main folders": it never falls to
// the words of a folder that isn't one.
TEST(FolderCatalog, EveryMainFolderIsExplainedAsItself)
{
    // Takes the names from the removal rules, so a main folder added there without a catalogue row
    // fails here.
    for (const auto& [profile, home] :
         {std::pair{PathProfile::mac, "/Users/me"}, {PathProfile::linuxHome, "/home/me"}}) {
        for (const std::string& name : RemovalRules::tables(profile).topLevel) {
            const std::string path = std::string(home) + "/" + name;
            // Explanations are not inherited, so a value here means that the folder has its own
            // row.
            EXPECT_TRUE(FolderCatalog::explanation(path, home, profile)) << path;
        }
    }
}

TEST(FolderCatalog, RowsAreUniquePerProfile)
{
    for (PathProfile profile : {PathProfile::mac, PathProfile::linuxHome}) {
        // A fresh set per profile, as the two layouts may share paths such as .npm or .cargo.
        std::set<std::string> paths;
        for (const FolderEntry& e : FolderCatalog::entries(profile)) {
            // insert reports false in second when the path is already there, which marks the
            // duplicate.
            EXPECT_TRUE(paths.insert(e.path).second) << e.path;
            EXPECT_FALSE(e.explanation.empty());
            // Only the end is checked: a text of two sentences may have a full stop in the middle.
            EXPECT_FALSE(e.explanation.ends_with(".")) << e.path;
        }
    }
}

}  // namespace
}  // namespace lumetry
