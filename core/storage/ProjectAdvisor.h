#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/RebuildPlan.h"
#include "core/storage/SizeNode.h"

namespace lumetry {

// Turns a folder's project markers into project kinds, a label and, for each
// child folder, why it may go and how it comes back; walks a tree into a
// rebuild plan. Reads only the tree, never the disk.
namespace ProjectAdvisor {

enum class Kind {
    node,
    gradle,
    cocoapods,
    xcode,
    swiftPackage,
    flutter,
    rust,
    python,
    maven,
    dotnet,
    elixir,
    ruby,
    php,
    haskell,
    zig,
    cmake,
    unity,
    unreal,
    godot,
    terraform,
    go
};
using Kinds = std::set<Kind>;

inline constexpr std::uint64_t minimumBytes = 5'000'000;
inline constexpr std::uint64_t minimumModelBytes = 50'000'000;
inline constexpr std::array<std::string_view, 6> sealed = {"node_modules", "site-packages", "Pods",
                                                           "vendor",       "DerivedData",   "Library"};
inline constexpr std::array<std::string_view, 11> modelExtensions = {
    "gguf", "ggml", "safetensors", "ckpt", "pt", "pth", "onnx", "tflite", "mlmodel", "h5", "keras"};
inline constexpr std::string_view modelReason =
    "An AI model file. If you downloaded it, you can download it again. If you trained it yourself, it "
    "can't be remade.";

Kinds kinds(const std::vector<std::string>& markers);

// "Rust project", "Next.js app", ...; none for a file or a folder without markers.
std::optional<std::string> label(const SizeNode& node);

// "yarn install", "pnpm install", "bun install" or "npm install".
std::string installer(const std::set<std::string>& markers);

// Why a child folder of a project may be deleted and how it comes back.
std::optional<std::string> reason(const SizeNode& child, const Kinds& parentKinds,
                                  const std::set<std::string>& parentMarkers);

// Whether a folder may be examined: inside home, not in Library, hidden
// folders, app bundles or sealed folders.
bool eligible(std::string_view path, std::string_view home);

RebuildPlan plan(const SizeNode& root, std::string_view home);

}  // namespace ProjectAdvisor
}  // namespace lumetry
