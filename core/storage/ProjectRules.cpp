/*
 * Answers whether a directory entry's name marks a project, by exact name first and by ending
 * second. Files and folders have separate name sets, so a folder called package.json is no marker,
 * while the endings count for both. ProjectAdvisor reads kinds, labels and the install command out
 * of marker names, so a name it tests for has to be accepted here as well.
 */
#include "core/storage/ProjectRules.h"

#include <array>
#include <string>
#include <unordered_set>

namespace lumetry::ProjectRules {
namespace {

// `is_transparent`, together with std::equal_to<>, lets find() take a string_view, so no string is
// built for each entry looked up. This works because the standard makes a string and a string_view
// of the same text hash alike.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

// Built at the first call and kept from then on. The match is exact, so "cargo.toml" is not in it.
const NameSet& markerFiles()
{
    static const NameSet files = {"package.json",
                                  "package-lock.json",
                                  "yarn.lock",
                                  "pnpm-lock.yaml",
                                  "bun.lockb",
                                  "bun.lock",
                                  "next.config.js",
                                  "next.config.mjs",
                                  "next.config.ts",
                                  "capacitor.config.json",
                                  "capacitor.config.ts",
                                  "build.gradle",
                                  "build.gradle.kts",
                                  "settings.gradle",
                                  "settings.gradle.kts",
                                  "Podfile",
                                  "Package.swift",
                                  "pubspec.yaml",
                                  "Cargo.toml",
                                  "pyproject.toml",
                                  "requirements.txt",
                                  "setup.py",
                                  "setup.cfg",
                                  "Pipfile",
                                  "poetry.lock",
                                  "uv.lock",
                                  "pyvenv.cfg",
                                  "go.mod",
                                  "pom.xml",
                                  "Gemfile",
                                  "composer.json",
                                  "mix.exs",
                                  "stack.yaml",
                                  "cabal.project",
                                  "build.zig",
                                  "CMakeLists.txt",
                                  ".terraform.lock.hcl",
                                  "project.godot"};
    return files;
}

const NameSet& markerDirectories()
{
    static const NameSet folders = {"android", "ios", "Assets", "ProjectSettings"};
    return folders;
}

// Not split by type: an .xcodeproj is a folder on disk and a .sln is a file.
constexpr std::array<std::string_view, 6> projectSuffixes = {".xcodeproj", ".xcworkspace", ".csproj",
                                                             ".fsproj",    ".sln",         ".uproject"};

}  // namespace

bool isMarker(std::string_view name, bool isDirectory)
{
    const NameSet& set = isDirectory ? markerDirectories() : markerFiles();
    if (set.find(name) != set.end()) return true;
    for (std::string_view suffix : projectSuffixes) {
        if (name.ends_with(suffix)) return true;
    }
    return false;
}

}  // namespace lumetry::ProjectRules
