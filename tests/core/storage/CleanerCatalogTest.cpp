#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/storage/CleanerCatalog.h"
#include "core/storage/FolderCatalog.h"

namespace lumetry {
namespace {

std::size_t sourceCount(const std::vector<CleanGroup>& groups)
{
    std::size_t n = 0;
    for (const CleanGroup& g : groups) n += g.sources.size();
    return n;
}

TEST(CleanerCatalogMac, SpecifiedGroups)
{
    const auto& groups = CleanerCatalog::groups(PathProfile::mac);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(sourceCount(groups), 13u);
    EXPECT_EQ(&groups, &CleanerCatalog::groups(PathProfile::mac));
    EXPECT_EQ(groups[0].id, "developer-caches");
    EXPECT_EQ(groups[4].title, "Old iPhone and iPad support files");
    EXPECT_EQ(groups[3].action, CleanAction::trash);
    EXPECT_EQ(groups[1].sources[0],
              (CleanSource{.path = "Library/Caches",
                           .eachChild = true,
                           .excludeChildren = {"yarn", "pip", "homebrew", "cocoapods", "go-build"}}));
    EXPECT_EQ(groups[0].sources[3],
              (CleanSource{.path = "Library/Caches/pip", .title = "pip cache", .tools = {"pip", "pip3"}}));
    for (const CleanGroup& g : groups) {
        for (const CleanSource& s : g.sources) {
            EXPECT_EQ(s.olderThanDays.has_value(), s.path == "Library/Logs") << s.path;
            EXPECT_EQ(s.title.has_value(), !s.eachChild) << s.path;
        }
    }
    EXPECT_EQ(groups[2].sources[0].olderThanDays, 7);
    EXPECT_EQ(fromRaw<CleanAction>("delete"), CleanAction::delete_);
    EXPECT_EQ(fromRaw<CleanAction>("Trash"), std::nullopt);
    EXPECT_EQ(rawValue(CleanAction::trash), "trash");
}

// Both profiles: the groups keep their identity and order; every group has
// somewhere to look (Linux has no old logs or Xcode files, so those groups
// aren't offered there at all); every source that deletes for good lies
// inside a cleanable catalogue row; whole-folder sources carry a title and
// tools; excluded names are the lower-cased developer caches inside the
// app-cache folder.
TEST(CleanerCatalog, InvariantsHoldForBothProfiles)
{
    const std::map<PathProfile, std::vector<std::string>> expected{
        {PathProfile::mac, {"developer-caches", "app-caches", "old-logs", "xcode-build", "device-support"}},
        {PathProfile::linuxHome, {"developer-caches", "app-caches"}},
    };
    for (PathProfile profile : {PathProfile::mac, PathProfile::linuxHome}) {
        const auto& groups = CleanerCatalog::groups(profile);
        std::vector<std::string> ids;
        for (const CleanGroup& g : groups) {
            ids.push_back(g.id);
            EXPECT_FALSE(g.sources.empty()) << g.id;
            // The same explanations as the other layout's group.
            for (const CleanGroup& mac : CleanerCatalog::groups(PathProfile::mac)) {
                if (mac.id == g.id) {
                    EXPECT_EQ(g.explanation, mac.explanation);
                }
            }
        }
        EXPECT_EQ(ids, expected.at(profile));
        const std::string home = profile == PathProfile::mac ? "/Users/me" : "/home/me";
        for (const CleanGroup& g : groups) {
            for (const CleanSource& s : g.sources) {
                if (g.action == CleanAction::delete_) {
                    EXPECT_TRUE(FolderCatalog::isCleanable(home + "/" + s.path + "/x", home, profile)) << s.path;
                }
                if (!s.eachChild) {
                    EXPECT_TRUE(s.title.has_value());
                    EXPECT_FALSE(s.tools.empty());
                }
            }
        }
    }
    const auto& linuxGroups = CleanerCatalog::groups(PathProfile::linuxHome);
    EXPECT_EQ(linuxGroups[1].sources[0].path, ".cache");
    for (const char* model : {"huggingface", "lm-studio", "torch", "yarn", "pip", "go-build"}) {
        const auto& ex = linuxGroups[1].sources[0].excludeChildren;
        EXPECT_NE(std::find(ex.begin(), ex.end(), model), ex.end()) << model;
    }
    EXPECT_EQ(linuxGroups[0].sources[0].path, ".npm/_cacache");
}

}  // namespace
}  // namespace lumetry
