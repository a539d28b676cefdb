/*
 * Builds two sample disk trees and wraps them in models, with the ages counted back from one given
 * moment. The helpers work from the inside out: a folder's size is summed from children that are
 * already built. tree makes the home folder that model wraps and selects items from, while
 * projectModel makes a smaller project tree and zooms into it. The overloads without a date take
 * one from the clock and pass it on.
 */
#include "app/space/SpaceMapFixture.h"

#include <algorithm>
#include <cmath>

#include "core/base/PathParts.h"
#include "probe/WallClock.h"

namespace lumetry::SpaceMapFixture {

namespace {

constexpr double day = 86'400;

// Paths are given below the home folder; "" is the home folder itself.
std::string under(const std::string& relative)
{
    return relative.empty() ? std::string(home) : std::string(home) + "/" + relative;
}

// The relative path may run through folders that get no node of their own. The name is still its
// last part, so Data/vms/0/data/Docker.raw is named Docker.raw.
SizeNode file(const std::string& relative, std::uint64_t bytes, StorageCategory category, double days, Date now)
{
    const std::string path = under(relative);
    return SizeNode{.name = std::string(PathParts::fileName(path)),
                    .path = path,
                    .bytes = bytes,
                    .isDirectory = false,
                    .lastUsed = now - days * day,
                    .category = category};
}

SizeNode folder(const std::string& relative, std::uint64_t restBytes, std::int64_t restCount, StorageCategory category,
                double days, Date now, std::vector<SizeNode> children = {})
{
    const std::string path = under(relative);
    std::uint64_t bytes = restBytes;
    // Must run before the children are moved into the node below, as the vector can't be relied on
    // after that.
    for (const SizeNode& child : children) bytes += child.bytes;
    return SizeNode{.name = std::string(PathParts::fileName(path)),
                    .path = path,
                    .bytes = bytes,
                    .isDirectory = true,
                    .children = SizeNodeList(std::move(children)),
                    .restBytes = restBytes,
                    .restCount = restCount,
                    .lastUsed = now - days * day,
                    .category = category};
}

// A locked folder has zero bytes and no children, so it adds nothing to its parent's sum.
// SpaceMapModel's opens and zoom both refuse such a node.
SizeNode locked(const std::string& relative)
{
    const std::string path = under(relative);
    return SizeNode{.name = std::string(PathParts::fileName(path)),
                    .path = path,
                    .bytes = 0,
                    .isDirectory = true,
                    .isLocked = true,
                    .category = StorageCategory::system};
}

}  // namespace

SizeNode tree(Date now)
{
    using C = StorageCategory;
    constexpr auto appData = C::appData;
    constexpr auto developer = C::developer;
    constexpr auto yourFiles = C::yourFiles;
    constexpr auto other = C::other;
    const auto f = [&](const std::string& p, std::uint64_t b, C c, double d) { return file(p, b, c, d, now); };
    // Fixes now for the calls below and moves the child list on, so a subtree isn't copied again
    // on its way into folder.
    const auto d = [&](const std::string& p, std::uint64_t rb, std::int64_t rc, C c, double days,
                       std::vector<SizeNode> kids = {}) { return folder(p, rb, rc, c, days, now, std::move(kids)); };

    // Library comes to 42,100,000,000 bytes: a rest of 0.6 billion, then 19.3 for Application
    // Support, 8.9 for Containers, 5.6 for Caches and 7.7 for Developer. Some nodes skip a level,
    // as Google/Chrome hangs directly below Application Support. Code that walks this tree must
    // therefore match paths by prefix and can't expect a child to be one name longer than its
    // parent.
    SizeNode library =
        d("Library", 600'000'000, 3'400, appData, 3,
          {
              d("Library/Application Support", 500'000'000, 900, appData, 3,
                {
                    d("Library/Application Support/Claude", 300'000'000, 200, appData, 3,
                      {
                          f("Library/Application Support/Claude/vm_bundles/rootfs.img", 8'400'000'000, appData, 3),
                          d("Library/Application Support/Claude/Cache", 1'900'000'000, 5'000, appData, 3),
                          d("Library/Application Support/Claude/IndexedDB", 1'400'000'000, 300, appData, 3),
                      }),
                    d("Library/Application Support/Google/Chrome", 1'200'000'000, 3'000, appData, 3,
                      {
                          d("Library/Application Support/Google/Chrome/Default", 2'800'000'000, 2'200, appData, 3),
                      }),
                    d("Library/Application Support/Code", 1'600'000'000, 2'400, appData, 3),
                    d("Library/Application Support/Slack", 1'200'000'000, 1'100, appData, 3),
                }),
              d("Library/Containers", 800'000'000, 2'000, appData, 3,
                {
                    d("Library/Containers/com.docker.docker", 200'000'000, 40, developer, 3,
                      {
                          f("Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw", 5'000'000'000, developer,
                            3),
                      }),
                    d("Library/Containers/com.apple.Safari", 1'600'000'000, 800, appData, 3),
                    d("Library/Containers/com.tinyspeck.slackmacgap", 1'300'000'000, 700, appData, 3),
                }),
              d("Library/Caches", 900'000'000, 6'000, other, 3,
                {
                    d("Library/Caches/com.google.Chrome", 2'100'000'000, 4'000, other, 3),
                    d("Library/Caches/Homebrew", 1'500'000'000, 400, developer, 3),
                    d("Library/Caches/pip", 1'100'000'000, 300, developer, 3),
                }),
              d("Library/Developer", 300'000'000, 90, developer, 3,
                {
                    d("Library/Developer/Xcode/DerivedData", 600'000'000, 7'000, developer, 3,
                      {
                          d("Library/Developer/Xcode/DerivedData/App-abcd", 4'200'000'000, 6'000, developer, 3),
                      }),
                    d("Library/Developer/Xcode/iOS DeviceSupport", 2'600'000'000, 500, developer, 3),
                }),
              locked("Library/Mail"),
              locked("Library/Messages"),
          });
    // Comes to 9,100,000,000 bytes: a rest of 0.4 billion, 6.3 for site and 2.4 for api.
    SizeNode work = d("work", 400'000'000, 2'000, other, 3,
                      {
                          d("work/site", 300'000'000, 900, other, 3,
                            {
                                d("work/site/node_modules", 5'100'000'000, 80'000, developer, 3),
                                d("work/site/.git", 900'000'000, 4'000, developer, 3),
                            }),
                          d("work/api", 200'000'000, 500, other, 3,
                            {
                                d("work/api/.venv", 2'200'000'000, 30'000, developer, 3),
                            }),
                      });
    // The huggingface folder is one byte short of 4.1 billion, so .cache comes to 6,299,999,999
    // and the home folder's total isn't round either.
    SizeNode cache = d(".cache", 400'000'000, 300, developer, 3,
                       {
                           d(".cache/huggingface", 4'099'999'999, 60, developer, 3),
                           d(".cache/uv", 1'800'000'000, 20'000, developer, 3),
                       });
    SizeNode npm = d(".npm", 100'000'000, 40, developer, 0,
                     {
                         d(".npm/_cacache", 5'600'000'000, 90'000, developer, 3),
                     });
    SizeNode downloads = d("Downloads", 900'000'000, 240, yourFiles, 3,
                           {
                               f("Downloads/installer.dmg", 1'400'000'000, yourFiles, 60),
                               f("Downloads/archive.zip", 1'100'000'000, yourFiles, 40),
                               f("Downloads/recording.mov", 900'000'000, yourFiles, 12),
                               d("Downloads/old-project", 700'000'000, 300, yourFiles, 90),
                           });
    // At 200 days this film is the oldest item in the sample. Movies comes to 3,300,000,000 bytes
    // with its rest.
    SizeNode movies = d("Movies", 200'000'000, 12, yourFiles, 3, {f("Movies/trip.mov", 3'100'000'000, yourFiles, 200)});
    // The six subtrees are moved out here and must not be read afterwards. With the four plain
    // folders and a rest of 0.4 billion, the home folder comes to 77,799,999,999 bytes.
    return d("", 400'000'000, 1'800, other, 0,
             {
                 std::move(library),
                 std::move(work),
                 std::move(cache),
                 std::move(npm),
                 std::move(downloads),
                 std::move(movies),
                 d("Pictures", 2'400'000'000, 9'000, yourFiles, 3),
                 d("Documents", 1'800'000'000, 4'200, yourFiles, 3),
                 d("Music", 1'100'000'000, 700, yourFiles, 3),
                 d(".Trash", 600'000'000, 30, other, 3),
             });
}

// The map starts on the whole home folder with Downloads inspected, and its scan is dated two
// minutes before now. Items are selected by looking their paths up in the map's own tree, so the
// map must exist first. A path the tree doesn't hold is skipped without an error, so a misspelt
// one shows up just as an item missing from the list.
std::unique_ptr<SpaceMapModel> model(const std::vector<std::string>& selecting, Date now)
{
    auto map = std::make_unique<SpaceMapModel>(tree(now), now - 120, home, std::string(home) + "/Downloads");
    for (const std::string& path : selecting) {
        if (!map->root()) break;
        if (const SizeNode* node = map->root()->node(path)) map->removal().toggle(*node);
    }
    return map;
}

// Puts the project two levels below the root, inside plain nodes for home and work, so that there
// is something to zoom out to. The scan is dated five minutes before now.
std::unique_ptr<SpaceMapModel> projectModel(Date now)
{
    const std::string project = std::string(home) + "/work/fernwick";
    // 99 days of 86,400 seconds, shared by the nodes that dir makes.
    const Date lastUsed = now - 8'553'600;
    using Markers = std::optional<std::vector<std::string>>;
    // The size given is a minimum, and the node gets the larger of it and its children's sum. A
    // folder given as 0 therefore takes the sum: android/app becomes 1,454,000,000 bytes from
    // 1.21, 0.24 and 0.004 billion.
    const auto dir = [&](const std::string& relative, double gigabytes, Markers markers, std::vector<SizeNode> kids) {
        const std::string path = relative.empty() ? project : project + "/" + relative;
        std::uint64_t sum = 0;
        for (const SizeNode& kid : kids) sum += kid.bytes;
        // Rounded: 0.0012 × 10⁹ comes out a hair under 1,200,000 in binary.
        const auto given = static_cast<std::uint64_t>(std::llround(gigabytes * 1'000'000'000.0));
        // Taking the larger value also keeps the unsigned bytes - sum below from wrapping round.
        // Without children the sum is 0, so the whole size counts as rest, and that is what lets
        // the map open such a folder.
        const std::uint64_t bytes = std::max(given, sum);
        // Read before the children are moved away, because restCount is filled in after that move.
        const bool hasChildren = !kids.empty();
        return SizeNode{.name = std::string(PathParts::fileName(path)),
                        .path = path,
                        .bytes = bytes,
                        .isDirectory = true,
                        .children = SizeNodeList(std::move(kids)),
                        .restBytes = bytes - sum,
                        .restCount = hasChildren ? 6 : 40,
                        .lastUsed = lastUsed,
                        .category = StorageCategory::other,
                        .markers = std::move(markers)};
    };
    // Stands for no marker list at all, which the optional keeps apart from a list that is empty.
    const Markers none = std::nullopt;
    using V = std::vector<std::string>;
    // Comes to 2,404,200,000 bytes: 1,531 million for android, 250 for ios and 623.2 for the four
    // folders after them.
    SizeNode fernwick = dir("", 0, V{"package.json", "yarn.lock", "android", "ios"},
                            {
                                dir("android", 0, V{"build.gradle", "settings.gradle"},
                                    {
                                        dir("android/app", 0, V{"build.gradle"},
                                            {
                                                dir("android/app/build", 1.21, none, {}),
                                                dir("android/app/.cxx", 0.24, none, {}),
                                                dir("android/app/src", 0.004, none, {}),
                                            }),
                                        dir("android/.gradle", 0.027, none, {}),
                                        dir("android/build", 0.05, none, {}),
                                    }),
                                dir("ios", 0, V{"Podfile", "fernwick.xcworkspace"},
                                    {
                                        dir("ios/Pods", 0.23, none, {}),
                                        dir("ios/build", 0.02, none, {}),
                                    }),
                                dir("node_modules", 0.61, none, {}),
                                dir("dist", 0.007, none, {}),
                                dir(".git", 0.005, none, {}),
                                dir("src", 0.0012, none, {}),
                            });
    // Must be read before fernwick is moved into its wrapper. Both wrappers take this same size,
    // so neither claims bytes beyond the project's.
    const std::uint64_t bytes = fernwick.bytes;
    const auto wrap = [&](std::string path, SizeNode child) {
        return SizeNode{.name = std::string(PathParts::fileName(path)),
                        .path = path,
                        .bytes = bytes,
                        .isDirectory = true,
                        .children = SizeNodeList({std::move(child)}),
                        .category = StorageCategory::other};
    };
    // Built from the inside: the project goes into work, then work into home.
    SizeNode root = wrap(home, wrap(std::string(home) + "/work", std::move(fernwick)));
    auto map = std::make_unique<SpaceMapModel>(std::move(root), now - 300, home, project);
    // A new model has its focus on the root, here the home folder. zoom moves it to the project
    // and recomputes the rings, which leaves home, work and fernwick as the breadcrumb.
    map->zoom(project);
    return map;
}

// The clock is read once for the call, so the ages in a tree count from the same moment.
SizeNode tree() { return tree(WallClock::now()); }
std::unique_ptr<SpaceMapModel> model(const std::vector<std::string>& selecting)
{
    return model(selecting, WallClock::now());
}
std::unique_ptr<SpaceMapModel> projectModel() { return projectModel(WallClock::now()); }

}  // namespace lumetry::SpaceMapFixture
