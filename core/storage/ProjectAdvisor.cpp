/*
 * Finds folders that a build or package manager can make again, and large model files, in a tree
 * of already measured folders. plan() checks the root with eligible(), then Walk goes down the
 * tree: a folder's markers become kinds, the kinds and a child's name pick a sentence from the
 * reason table, and the outermost project on the way down owns what is found below it. The finds
 * are sorted, and the projects that own rebuildable folders are added last. A new kind needs its
 * marker names here and in ProjectRules::isMarker, a label and, if it has rebuildable folders,
 * rows in the table.
 */
#include "core/storage/ProjectAdvisor.h"

#include <algorithm>
#include <map>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"
#include "core/storage/FileKind.h"
#include "core/storage/PathComponents.h"

namespace lumetry::ProjectAdvisor {
namespace {

using K = Kind;

bool has(const std::vector<std::string>& markers, std::string_view name)
{
    return std::find(markers.begin(), markers.end(), name) != markers.end();
}

bool hasAny(const std::vector<std::string>& markers, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return has(markers, n); });
}

// For markers whose first part is the project's own name, such as App.xcodeproj or Shop.sln, where
// an exact comparison can't work.
bool endsWithAny(const std::vector<std::string>& markers, std::initializer_list<std::string_view> suffixes)
{
    for (const std::string& m : markers) {
        for (std::string_view s : suffixes) {
            if (m.ends_with(s)) return true;
        }
    }
    return false;
}

bool isIn(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One rule: a child folder that `matches`, in a parent of one of `kinds`, may go for the reason in
// `text`. The lambdas capture nothing, which is what lets them convert to a plain function
// pointer.
struct ReasonRow {
    std::vector<Kind> kinds;  // any of these
    bool (*matches)(const SizeNode& child);
    const char* text;  // nullptr: the node_modules sentence with the installer
};

// The order of the rows is a ranking, because reason() stops at the first row that fits. A "build"
// folder beside both package.json and build.gradle gets the general sentence of the node row, not
// the Gradle one, since the node rows come first. The kinds ruby and go have no row, so such a
// project has a label but no rebuildable folders of its own.
const std::vector<ReasonRow>& reasonRows()
{
    static const std::vector<ReasonRow> rows = {
        {{K::node}, [](const SizeNode& c) { return c.name == "node_modules"; }, nullptr},
        {{K::node},
         [](const SizeNode& c) { return c.name == ".next"; },
         "Next.js build files. The next build makes them again."},
        {{K::node},
         [](const SizeNode& c) {
             return isIn(c.name, {".nuxt", ".output"});
         },
         "Nuxt build files. The next build makes them again."},
        {{K::node},
         [](const SizeNode& c) { return c.name == ".svelte-kit"; },
         "SvelteKit build files. The next build makes them again."},
        {{K::node},
         [](const SizeNode& c) {
             return isIn(c.name, {".turbo", ".parcel-cache", ".vite", ".angular", ".cache"});
         },
         "A build tool's cache. It fills again as you build."},
        {{K::node}, [](const SizeNode& c) { return c.name == ".expo"; }, "Expo's local files. Expo makes them again."},
        {{K::node},
         [](const SizeNode& c) { return c.name == "coverage"; },
         "Test coverage reports. Running the tests makes them again."},
        {{K::node},
         [](const SizeNode& c) {
             return isIn(c.name, {"dist", "build", "out", "storybook-static"});
         },
         "Build output. Your build command makes it again."},
        {{K::gradle},
         [](const SizeNode& c) { return c.name == "build"; },
         "Build output. The next Gradle build makes it again."},
        {{K::gradle},
         [](const SizeNode& c) { return c.name == ".gradle"; },
         "Gradle's working files for this project. Gradle makes them again."},
        {{K::gradle},
         [](const SizeNode& c) {
             return isIn(c.name, {".cxx", ".externalNativeBuild"});
         },
         "Native code build files. The next build makes them again."},
        {{K::gradle},
         [](const SizeNode& c) { return c.name == ".kotlin"; },
         "Kotlin's working files. The next build makes them again."},
        {{K::cocoapods},
         [](const SizeNode& c) { return c.name == "Pods"; },
         "Libraries from CocoaPods. Run pod install to get them back."},
        {{K::xcode, K::cocoapods},
         [](const SizeNode& c) {
             return isIn(c.name, {"build", "DerivedData"});
         },
         "Xcode build output. The next build makes it again."},
        {{K::swiftPackage},
         [](const SizeNode& c) { return c.name == ".build"; },
         "Swift build output. The next build makes it again."},
        {{K::flutter},
         [](const SizeNode& c) { return c.name == ".dart_tool"; },
         "Dart's working files. Run flutter pub get to get them back."},
        {{K::flutter},
         [](const SizeNode& c) { return c.name == "build"; },
         "Flutter build output. The next build makes it again."},
        {{K::rust},
         [](const SizeNode& c) { return c.name == "target"; },
         "Rust build output. cargo build makes it again."},
        {{K::python},
         [](const SizeNode& c) {
             // This looks at the child's own markers, so an environment is found under whatever
             // name it has as long as it holds pyvenv.cfg. The two usual names also count without
             // that file.
             return (c.markers && has(*c.markers, "pyvenv.cfg")) || isIn(c.name, {".venv", "venv"});
         },
         "A Python environment. Reinstall the project's packages to get it back."},
        {{K::python},
         [](const SizeNode& c) {
             return isIn(c.name, {".tox", ".nox"});
         },
         "Test environments. tox or nox makes them again."},
        {{K::python},
         [](const SizeNode& c) {
             return isIn(c.name, {".pytest_cache", ".mypy_cache", ".ruff_cache"});
         },
         "A tool's cache. It fills again the next time the tool runs."},
        {{K::python},
         [](const SizeNode& c) {
             return isIn(c.name, {"build", "dist"});
         },
         "Build output. Building the package makes it again."},
        {{K::maven},
         [](const SizeNode& c) { return c.name == "target"; },
         "Java build output. mvn package makes it again."},
        {{K::dotnet},
         [](const SizeNode& c) {
             return isIn(c.name, {"bin", "obj"});
         },
         ".NET build output. dotnet build makes it again."},
        {{K::elixir},
         [](const SizeNode& c) { return c.name == "_build"; },
         "Elixir build output. mix compile makes it again."},
        {{K::elixir},
         [](const SizeNode& c) { return c.name == "deps"; },
         "Dependencies. Run mix deps.get to get them back."},
        {{K::php},
         [](const SizeNode& c) { return c.name == "vendor"; },
         "Packages from Composer. Run composer install to get them back."},
        {{K::haskell},
         [](const SizeNode& c) {
             return isIn(c.name, {".stack-work", "dist-newstyle"});
         },
         "Build output. The next build makes it again."},
        {{K::zig},
         [](const SizeNode& c) {
             return isIn(c.name, {"zig-cache", ".zig-cache", "zig-out"});
         },
         "Build output. The next build makes it again."},
        {{K::cmake},
         [](const SizeNode& c) { return c.name == "build" || c.name.starts_with("cmake-build-"); },
         "Build output. The next build makes it again."},
        {{K::unity},
         [](const SizeNode& c) {
             return isIn(c.name, {"Library", "Temp", "Obj", "Logs"});
         },
         "Unity makes this again when you open the project."},
        {{K::unreal},
         [](const SizeNode& c) {
             return isIn(c.name, {"Binaries", "Intermediate", "DerivedDataCache"});
         },
         "Unreal makes this again when you build or open the project."},
        {{K::godot},
         [](const SizeNode& c) { return c.name == ".godot"; },
         "Godot's import cache. Godot makes it again when you open the project."},
        {{K::terraform},
         [](const SizeNode& c) { return c.name == ".terraform"; },
         "Providers Terraform downloaded. Run terraform init to get them back."},
    };
    return rows;
}

bool isSealed(std::string_view name) { return std::find(sealed.begin(), sealed.end(), name) != sealed.end(); }

// Folders that are neither entered by the walk nor accepted on the way to its root. The walk asks
// only after reason() has found nothing, so ".next" in a JavaScript project is still offered
// although its name starts with a dot.
bool skippedFolder(std::string_view name) { return name.starts_with(".") || name.ends_with(".app") || isSealed(name); }

// The extension is compared in lower case, so "Llama.GGUF" counts. "bin" is used for far too many
// other things, so there the name must help: "pytorch_model.bin" and "ggml-base.bin" pass,
// "firmware.bin" doesn't.
bool isModelFile(const SizeNode& file)
{
    const std::string ext = lowerCase(FileKind::extension(file.name));
    if (std::find(modelExtensions.begin(), modelExtensions.end(), ext) != modelExtensions.end()) return true;
    if (ext != "bin") return false;
    const std::string name = lowerCase(file.name);
    return name.find("model") != std::string::npos || name.starts_with("ggml");
}

// The slash at the end of the prefix keeps a project at /w/app from claiming /w/app2/x. For
// /w/app/native/target the result is "native/target"; without an owning project it is the bare
// name.
std::string relativePath(const SizeNode& child, const std::optional<ProjectSummary>& project)
{
    if (project) {
        const std::string prefix = project->path + "/";
        if (child.path.starts_with(prefix)) return child.path.substr(prefix.size());
    }
    return child.name;
}

// The state of one walk: `plan` gathers the finds in tree order, and `projects` holds each project
// met, by its path, until plan() knows which of them own something.
struct Walk {
    RebuildPlan plan;
    std::map<std::string, ProjectSummary> projects;

    // `owner` is the project that holds this folder, if one was found higher up. The reasons come
    // from this folder's own markers and not from the owner's: with package.json in /w/app and
    // Cargo.toml in /w/app/native, native/target gets the Rust sentence but is listed under app.
    void visit(const SizeNode& node, const std::optional<ProjectSummary>& owner, int depth)
    {
        // The root has depth 0, so folders up to twelve levels below it are looked into. The limit
        // also bounds the recursion.
        if (depth > 12 || node.isLocked) return;
        const Kinds nodeKinds = node.markers ? kinds(*node.markers) : Kinds{};
        std::optional<ProjectSummary> current = owner;
        // Only a folder without an owner can start a project, so a package inside a larger project
        // isn't recorded as one of its own.
        if (!current && !nodeKinds.empty()) {
            if (std::optional<std::string> projectLabel = label(node)) {
                current = ProjectSummary{node.path, node.name, *projectLabel};
                projects[node.path] = *current;
            }
        }
        // A set, because installer() looks up lock files in it. It is built once per folder and
        // shared by all the children in the loop.
        std::set<std::string> markerSet;
        if (node.markers) markerSet.insert(node.markers->begin(), node.markers->end());
        const std::optional<std::string> projectName =
            current ? std::optional<std::string>(current->name) : std::nullopt;

        for (const SizeNode& child : node.children) {
            if (child.isLocked) continue;
            if (!child.isDirectory) {
                // Files are judged by their own size and name and need no project around them. The
                // size test comes first, as it is the cheaper one.
                if (child.bytes >= minimumModelBytes && isModelFile(child)) {
                    plan.models.push_back({child.path, child.name, relativePath(child, current), child.bytes,
                                           std::string(modelReason), projectName});
                }
                continue;
            }
            if (!nodeKinds.empty()) {
                // A folder with a reason is not entered, whether or not it is large enough to
                // list, because the `continue` stands outside the size test. So nothing inside
                // node_modules turns up as a second find within the first. At 4,999,999 bytes a
                // folder is passed over in silence; at 5,000,000 it is listed.
                if (std::optional<std::string> why = reason(child, nodeKinds, markerSet)) {
                    if (child.bytes >= minimumBytes && current) {
                        plan.items.push_back(
                            {child.path, child.name, relativePath(child, current), child.bytes, *why, projectName});
                    }
                    continue;
                }
            }
            if (skippedFolder(child.name)) continue;
            // `current` goes down by reference but is this call's own copy, so a project found in
            // one child never becomes the owner in its sibling.
            visit(child, current, depth + 1);
        }
    }
};

// Largest first, and equal sizes by path, so the same tree gives the same list each time.
void sortItems(std::vector<RebuildItem>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const RebuildItem& a, const RebuildItem& b) {
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        return a.path < b.path;
    });
}

}  // namespace

// A folder can be of several kinds at once, and all of them count when its children are judged.
// Names compare exactly, letter case included. Unity needs both of its folders, because a folder
// named Assets says little by itself.
Kinds kinds(const std::vector<std::string>& m)
{
    Kinds set;
    if (has(m, "package.json")) set.insert(K::node);
    if (hasAny(m, {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"}))
        set.insert(K::gradle);
    if (has(m, "Podfile")) set.insert(K::cocoapods);
    if (endsWithAny(m, {".xcodeproj", ".xcworkspace"})) set.insert(K::xcode);
    if (has(m, "Package.swift")) set.insert(K::swiftPackage);
    if (has(m, "pubspec.yaml")) set.insert(K::flutter);
    if (has(m, "Cargo.toml")) set.insert(K::rust);
    if (hasAny(m,
               {"pyproject.toml", "requirements.txt", "setup.py", "setup.cfg", "Pipfile", "poetry.lock", "uv.lock"})) {
        set.insert(K::python);
    }
    if (has(m, "pom.xml")) set.insert(K::maven);
    if (endsWithAny(m, {".csproj", ".fsproj", ".sln"})) set.insert(K::dotnet);
    if (has(m, "mix.exs")) set.insert(K::elixir);
    if (has(m, "Gemfile")) set.insert(K::ruby);
    if (has(m, "composer.json")) set.insert(K::php);
    if (hasAny(m, {"stack.yaml", "cabal.project"})) set.insert(K::haskell);
    if (has(m, "build.zig")) set.insert(K::zig);
    if (has(m, "CMakeLists.txt")) set.insert(K::cmake);
    if (has(m, "Assets") && has(m, "ProjectSettings")) set.insert(K::unity);
    if (endsWithAny(m, {".uproject"})) set.insert(K::unreal);
    if (has(m, "project.godot")) set.insert(K::godot);
    if (has(m, ".terraform.lock.hcl")) set.insert(K::terraform);
    if (has(m, "go.mod")) set.insert(K::go);
    return set;
}

// The label is a single one, so the order of the tests ranks the kinds. App frameworks come before
// the languages they are built on: pubspec.yaml beside build.gradle gives "Flutter app".
// package.json beside Cargo.toml gives "JavaScript project", since node is tested before rust.
// Each kind has a branch here; one without it would leave its folder unable to own what is found
// in it.
std::optional<std::string> label(const SizeNode& node)
{
    if (!node.isDirectory || !node.markers) return std::nullopt;
    const std::vector<std::string>& m = *node.markers;
    const Kinds k = kinds(m);
    // This must stay ahead of the plain node test further down, which would call every mobile app
    // a JavaScript project.
    if (k.contains(K::node) && hasAny(m, {"android", "ios"})) {
        return hasAny(m, {"capacitor.config.json", "capacitor.config.ts"}) ? "Capacitor app" : "React Native app";
    }
    if (k.contains(K::flutter)) return "Flutter app";
    if (k.contains(K::unity)) return "Unity project";
    if (k.contains(K::unreal)) return "Unreal project";
    if (k.contains(K::godot)) return "Godot project";
    if (k.contains(K::node)) {
        const bool next =
            std::any_of(m.begin(), m.end(), [](const std::string& s) { return s.starts_with("next.config."); });
        return next ? "Next.js app" : "JavaScript project";
    }
    if (k.contains(K::rust)) return "Rust project";
    if (k.contains(K::python)) return "Python project";
    if (k.contains(K::swiftPackage)) return "Swift package";
    if (k.contains(K::xcode) || k.contains(K::cocoapods)) return "Xcode project";
    if (k.contains(K::gradle)) return node.name == "android" ? "Android project" : "Gradle project";
    if (k.contains(K::maven)) return "Java project";
    if (k.contains(K::dotnet)) return ".NET project";
    if (k.contains(K::elixir)) return "Elixir project";
    if (k.contains(K::ruby)) return "Ruby project";
    if (k.contains(K::php)) return "PHP project";
    if (k.contains(K::haskell)) return "Haskell project";
    if (k.contains(K::zig)) return "Zig project";
    if (k.contains(K::cmake)) return "C or C++ project";
    if (k.contains(K::terraform)) return "Terraform project";
    if (k.contains(K::go)) return "Go project";
    return std::nullopt;
}

// The lock file tells which tool installed the packages. With several of them the first test wins,
// so yarn.lock beside bun.lock gives "yarn install"; with none of them the answer is npm, also
// when there is a package-lock.json.
std::string installer(const std::set<std::string>& markers)
{
    if (markers.contains("yarn.lock")) return "yarn install";
    if (markers.contains("pnpm-lock.yaml")) return "pnpm install";
    if (markers.contains("bun.lockb") || markers.contains("bun.lock")) return "bun install";
    return "npm install";
}

// Only the child's name and markers are looked at, not whether it is a folder: the caller must
// leave files out first, as the walk does. `parentMarkers` matters only for the node_modules row.
std::optional<std::string> reason(const SizeNode& child, const Kinds& parentKinds,
                                  const std::set<std::string>& parentMarkers)
{
    for (const ReasonRow& row : reasonRows()) {
        const bool kindHolds =
            std::any_of(row.kinds.begin(), row.kinds.end(), [&](Kind k) { return parentKinds.contains(k); });
        if (!kindHolds || !row.matches(child)) continue;
        if (!row.text) return "Packages the project downloaded. Run " + installer(parentMarkers) + " to get them back.";
        return std::string(row.text);
    }
    return std::nullopt;
}

// Slashes at the end of `home` are cut first, so "/home/me/" works like "/home/me". After that,
// each piece below home has to pass: /home/me/code/app is eligible, while /home/me/.cache/app and
// /home/me/code/node_modules/app are not, since a single skipped folder on the way is enough.
bool eligible(std::string_view path, std::string_view home)
{
    while (home.size() > 1 && home.ends_with('/')) home.remove_suffix(1);
    if (home.empty() || home == "/") return false;  // no home folder: nothing is inside it
    if (path == home) return true;
    const std::optional<std::string_view> below = PathParts::below(path, home);
    if (!below) return false;
    const PathComponents::List pieces = PathComponents::split(*below, false);
    if (pieces.empty()) return true;
    if (pieces.front() == "Library") return false;
    return std::none_of(pieces.begin(), pieces.end(), [](const std::string& p) { return skippedFolder(p); });
}

// A file or a folder that isn't eligible gives an empty plan rather than an error. The check
// covers the whole way to the root, which the walk itself never sees, as it starts at the root and
// tests only what is below.
RebuildPlan plan(const SizeNode& root, std::string_view home)
{
    if (!root.isDirectory || !eligible(root.path, home)) return {};
    Walk walk;
    walk.visit(root, std::nullopt, 0);
    sortItems(walk.plan.items);
    sortItems(walk.plan.models);
    // Only rebuildable folders bring their project into the list; a model file alone doesn't.
    std::set<std::string> names;
    for (const RebuildItem& item : walk.plan.items) {
        if (item.projectName) names.insert(*item.projectName);
    }
    for (const auto& [path, project] : walk.projects) {  // map order: path ascending
        if (names.contains(project.name)) walk.plan.projects.push_back(project);
    }
    return walk.plan;
}

}  // namespace lumetry::ProjectAdvisor
