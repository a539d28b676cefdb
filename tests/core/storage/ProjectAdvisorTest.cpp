/*
 * Checks how project folders are recognised from marker files and how the folders that a build can
 * recreate are offered for removal. Markers give a folder its kinds, the kinds give it a label,
 * and a child's name together with its parent's kinds gives the reason it can be rebuilt. The plan
 * walks a tree of sizes built by hand here, collecting those folders and large model files
 * separately. No disk is touched, so paths, sizes and markers must agree with each other in the
 * test data.
 */
#include <gtest/gtest.h>

#include "core/storage/ProjectAdvisor.h"
#include "core/storage/ProjectRules.h"

namespace lumetry {
namespace {

using K = ProjectAdvisor::Kind;

// The name is whatever follows the last slash, which matters because some rules depend on the
// folder's own name.
SizeNode folderWith(const std::string& path, std::vector<std::string> markers, std::uint64_t bytes = 10)
{
    return {.name = path.substr(path.rfind('/') + 1),
            .path = path,
            .bytes = bytes,
            .isDirectory = true,
            .markers = std::move(markers)};
}

TEST(ProjectRules, Markers)
{
    // Whether the entry is a folder is part of the match: android counts only as a folder and
    // package.json only as a file, while an Xcode project counts either way.
    EXPECT_FALSE(ProjectRules::isMarker("android", false));
    EXPECT_TRUE(ProjectRules::isMarker("android", true));
    EXPECT_FALSE(ProjectRules::isMarker("package.json", true));
    EXPECT_TRUE(ProjectRules::isMarker("package.json", false));
    EXPECT_TRUE(ProjectRules::isMarker("App.xcodeproj", true));
    EXPECT_TRUE(ProjectRules::isMarker("App.xcodeproj", false));
    EXPECT_TRUE(ProjectRules::isMarker("Game.uproject", false));
    EXPECT_FALSE(ProjectRules::isMarker("README.md", false));
    EXPECT_FALSE(ProjectRules::isMarker("podfile", false));  // names compare exactly
}

TEST(ProjectAdvisor, Labels)
{
    struct Case {
        std::string name;
        std::vector<std::string> markers;
        std::optional<std::string> label;
    };
    // Markers overlap, so the more specific label wins: package.json alone is JavaScript, with ios
    // it is React Native, and with a Capacitor config as well it is Capacitor. Unity needs both of
    // its folders. The same build.gradle reads as Android or Gradle depending on the folder's
    // name, and a lock file alone names no project.
    const std::vector<Case> cases = {
        {"app", {"Assets"}, std::nullopt},
        {"app", {"Assets", "ProjectSettings"}, "Unity project"},
        {"app", {"package.json", "ios"}, "React Native app"},
        {"app", {"package.json", "ios", "capacitor.config.ts"}, "Capacitor app"},
        {"app", {"package.json", "next.config.mjs"}, "Next.js app"},
        {"app", {"package.json", "pubspec.yaml"}, "Flutter app"},
        {"android", {"build.gradle"}, "Android project"},
        {"app", {"build.gradle"}, "Gradle project"},
        {"app", {"package.json"}, "JavaScript project"},
        {"app", {"Cargo.toml"}, "Rust project"},
        {"app", {"App.xcworkspace"}, "Xcode project"},
        {"app", {"Podfile"}, "Xcode project"},
        {"app", {"x.sln"}, ".NET project"},
        {"app", {"CMakeLists.txt"}, "C or C++ project"},
        {"app", {"go.mod"}, "Go project"},
        {"app", {"yarn.lock"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectAdvisor::label(folderWith("/h/" + c.name, c.markers)), c.label) << c.markers[0];
    }
    SizeNode file = folderWith("/h/f", {"package.json"});
    // Markers on something that is not a folder are ignored.
    file.isDirectory = false;
    EXPECT_FALSE(ProjectAdvisor::label(file));
    // Here the markers were never set, which must be handled like having none.
    EXPECT_FALSE(ProjectAdvisor::label(SizeNode{.name = "x", .path = "/x", .isDirectory = true}));
    // A folder can be of several kinds at once, although its label names just one.
    EXPECT_EQ(ProjectAdvisor::kinds({"Cargo.toml", "pom.xml", "Gemfile"}),
              (ProjectAdvisor::Kinds{K::rust, K::maven, K::ruby}));
}

TEST(ProjectAdvisor, RebuildReasons)
{
    const auto reasonOf = [](const std::string& child, std::vector<std::string> parentMarkers,
                             std::vector<std::string> childMarkers = {}) {
        SizeNode node = folderWith("/p/" + child, std::move(childMarkers));
        // folderWith always sets a list, so an empty one is turned back into "no markers
        // recorded".
        if (node.markers->empty()) node.markers = std::nullopt;
        const std::set<std::string> markerSet(parentMarkers.begin(), parentMarkers.end());
        return ProjectAdvisor::reason(node, ProjectAdvisor::kinds(parentMarkers), markerSet);
    };
    EXPECT_EQ(reasonOf("node_modules", {"package.json", "pnpm-lock.yaml"}),
              "Packages the project downloaded. Run pnpm install to get them back.");
    // The lock file picks the command, and yarn.lock wins when pnpm's is there too; without
    // either, the answer is npm.
    EXPECT_EQ(reasonOf("node_modules", {"package.json", "pnpm-lock.yaml", "yarn.lock"}),
              "Packages the project downloaded. Run yarn install to get them back.");
    EXPECT_EQ(reasonOf("node_modules", {"package.json"}),
              "Packages the project downloaded. Run npm install to get them back.");
    // Both kinds could claim build, and the JavaScript wording comes first.
    EXPECT_EQ(reasonOf("build", {"package.json", "build.gradle"}), "Build output. Your build command makes it again.");
    EXPECT_EQ(reasonOf("build", {"CMakeLists.txt"}), "Build output. The next build makes it again.");
    EXPECT_EQ(reasonOf("cmake-build-debug", {"CMakeLists.txt"}), "Build output. The next build makes it again.");
    EXPECT_EQ(reasonOf("env", {"pyproject.toml"}, {"pyvenv.cfg"}),
              "A Python environment. Reinstall the project's packages to get it back.");
    // pyvenv.cfg inside env is not enough: the parent must be a Python project as well.
    EXPECT_EQ(reasonOf("env", {"package.json"}, {"pyvenv.cfg"}), std::nullopt);
    EXPECT_EQ(reasonOf("vendor", {"Gemfile"}), std::nullopt);
    // Cargo and Maven both use target, and Rust is answered first.
    EXPECT_EQ(reasonOf("target", {"Cargo.toml", "pom.xml"}), "Rust build output. cargo build makes it again.");
    // Letter case separates the two: Unity's folder is Obj, while .NET's is obj.
    EXPECT_EQ(reasonOf("obj", {"Assets", "ProjectSettings"}), std::nullopt);
    EXPECT_EQ(reasonOf("Obj", {"Assets", "ProjectSettings"}), "Unity makes this again when you open the project.");
    EXPECT_EQ(reasonOf("obj", {"a.csproj"}), ".NET build output. dotnet build makes it again.");
}

SizeNode dir(const std::string& path, std::uint64_t bytes, SizeNodeList children = {})
{
    return {.name = path.substr(path.rfind('/') + 1),
            .path = path,
            .bytes = bytes,
            .isDirectory = true,
            .children = std::move(children)};
}
SizeNode file(const std::string& path, std::uint64_t bytes)
{
    return {.name = path.substr(path.rfind('/') + 1), .path = path, .bytes = bytes};
}

TEST(RebuildPlan, NestedProjectBelongsToTheOuterOne)
{
    // Markers are set before web is placed inside app, because app takes the node as it stands at
    // that moment. The same goes for app inside home.
    SizeNode web = dir("/home/me/code/app/packages/web", 210'000'000,
                       {dir("/home/me/code/app/packages/web/node_modules", 200'000'000)});
    web.markers = std::vector<std::string>{"package.json"};
    // These two sit on either side of the limit: node_modules is one byte under 5,000,000 and is
    // left out, while dist reaches it exactly and is listed.
    SizeNode app = dir("/home/me/code/app", 300'000'000,
                       {dir("/home/me/code/app/packages", 210'000'000, {web}),
                        dir("/home/me/code/app/node_modules", 4'999'999), dir("/home/me/code/app/dist", 5'000'000)});
    app.markers = std::vector<std::string>{"package.json"};
    // Model files need 50,000,000 bytes, so small.gguf misses by one. The extension matches in any
    // case, but a .bin file needs a telling name: pytorch_model and ggml-base pass, weights.bin
    // does not.
    const SizeNode home = dir("/home/me", 1'000'000'000,
                              {dir("/home/me/code", 300'000'000, {app}), file("/home/me/weights.GGUF", 50'000'000),
                               file("/home/me/small.gguf", 49'999'999), file("/home/me/pytorch_model.bin", 60'000'000),
                               file("/home/me/weights.bin", 60'000'000), file("/home/me/ggml-base.bin", 60'000'000)});
    const RebuildPlan plan = ProjectAdvisor::plan(home, "/home/me");
    ASSERT_EQ(plan.items.size(), 2u);
    // The reason comes from web's own package.json, yet the relative path and project name are
    // those of the outer app.
    EXPECT_EQ(plan.items[0],
              (RebuildItem{"/home/me/code/app/packages/web/node_modules", "node_modules", "packages/web/node_modules",
                           200'000'000, "Packages the project downloaded. Run npm install to get them back.", "app"}));
    EXPECT_EQ(plan.items[1].relativePath, "dist");
    // web is a project too, but it is not listed apart from the one that contains it.
    EXPECT_EQ(plan.projects, (std::vector<ProjectSummary>{{"/home/me/code/app", "app", "JavaScript project"}}));
    // 200,000,000 + 5,000,000; models are not part of this sum.
    EXPECT_EQ(plan.totalBytes(), 205'000'000u);
    ASSERT_EQ(plan.models.size(), 3u);
    EXPECT_EQ(plan.models[0].path, "/home/me/ggml-base.bin");  // equal sizes by path
    EXPECT_EQ(plan.models[1].path, "/home/me/pytorch_model.bin");
    EXPECT_EQ(plan.models[2].path, "/home/me/weights.GGUF");
    EXPECT_EQ(plan.models[2].relativePath, "weights.GGUF");
    // The file lies directly in home, outside any project.
    EXPECT_FALSE(plan.models[2].projectName);
    // The path is shown from the folder being viewed when that folder contains the item, and
    // otherwise from the project, as for /elsewhere.
    EXPECT_EQ(plan.items[0].displayPath("/home/me/code/app"), "packages/web/node_modules");
    EXPECT_EQ(plan.items[0].displayPath("/elsewhere"), "packages/web/node_modules");
    EXPECT_EQ(plan.items[0].displayPath("/home/me/code"), "app/packages/web/node_modules");
}

TEST(RebuildPlan, EmptyWhereNothingMayBeExamined)
{
    const SizeNode big = dir("/home/me/x", 100'000'000, {file("/home/me/x/m.gguf", 90'000'000)});
    // The same tree gives a result in an ordinary place, so the empty plans below are due to the
    // path alone.
    EXPECT_FALSE(ProjectAdvisor::plan(big, "/home/me").isEmpty());
    for (const char* path :
         {"/home/me/Library/x", "/home/me/.hidden/x", "/home/me/A.app/x", "/home/me/code/node_modules/x", "/srv/x"}) {
        // Only the root's path is changed; its child still names /home/me/x. The root itself must
        // stop the walk.
        SizeNode moved = big;
        moved.path = path;
        EXPECT_TRUE(ProjectAdvisor::plan(moved, "/home/me").isEmpty()) << path;
        EXPECT_FALSE(ProjectAdvisor::eligible(path, "/home/me")) << path;
    }
    EXPECT_TRUE(ProjectAdvisor::eligible("/home/me", "/home/me"));
    // Sharing the first letters of home does not place a folder inside it.
    EXPECT_FALSE(ProjectAdvisor::eligible("/home/meadow", "/home/me"));
    // A plan starts from a folder, so even a large model file given as the root yields nothing.
    EXPECT_TRUE(ProjectAdvisor::plan(file("/home/me/m.gguf", 90'000'000), "/home/me").isEmpty());
}

TEST(RebuildPlan, WalksTwelveLevelsDeep)
{
    const auto chainOf = [](int levels) {
        std::string path = "/home/me";
        std::vector<std::string> paths;
        // Paths are collected from the top down, while the nodes below are built from the file
        // upwards, as each parent needs its finished child.
        for (int i = 0; i < levels; ++i) paths.push_back(path += "/d");
        SizeNode node = file(path + "/m.gguf", 60'000'000);
        // i is signed so that the loop can end below zero, hence the cast for the index.
        for (int i = levels - 1; i >= 0; --i) node = dir(paths[static_cast<std::size_t>(i)], 60'000'000, {node});
        return dir("/home/me", 60'000'000, {node});
    };
    // Twelve nested folders plus the file itself make 13; one more folder puts the model out of
    // reach.
    EXPECT_EQ(ProjectAdvisor::plan(chainOf(12), "/home/me").models.size(), 1u);  // 13 levels below
    EXPECT_EQ(ProjectAdvisor::plan(chainOf(13), "/home/me").models.size(), 0u);  // 14 levels below
}

}  // namespace
}  // namespace lumetry
