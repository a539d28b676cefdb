/*
 * Decides whether something is in use and phrases the reason. `pause` compares tool names, bundle
 * identifiers and an entry's name with the running set, and the first match wins; `inUse` looks
 * for open paths instead. Names are lowered before the lookup, so the running set must hold them
 * in lower case.
 */
#include "core/storage/CleanerRunning.h"

#include "core/base/LowerCase.h"
#include "core/storage/PathComponents.h"

namespace lumetry::CleanerRunning {
namespace {

// Keeps the last non-empty part between dots: "com.apple.dt.Xcode" gives "Xcode", and "a.b." gives
// "b". An identifier without such a part comes back whole.
std::string lastPart(const std::string& identifier)
{
    std::string last;
    std::size_t start = 0;
    while (start <= identifier.size()) {
        std::size_t end = identifier.find('.', start);
        if (end == std::string::npos) end = identifier.size();
        if (end > start) last = identifier.substr(start, end - start);
        start = end + 1;
    }
    return last.empty() ? identifier : last;
}

}  // namespace

std::optional<std::string> pause(const CleanSource& source, const std::optional<std::string>& child,
                                 const RunningSet& running)
{
    for (const std::string& tool : source.tools) {
        if (running.names.contains(lowerCase(tool))) return tool + " is running";
    }
    for (const std::string& identifier : source.bundleIDs) {
        if (running.bundleIDs.contains(lowerCase(identifier))) return lastPart(identifier) + " is open";
    }
    if (!child) return std::nullopt;
    const std::string c = lowerCase(*child);
    for (const std::string& b : running.bundleIDs) {
        // The added dot limits matches to whole components, in either direction: "com.foo" matches
        // "com.foo.helper" but not "com.foobar".
        if (b == c || b.starts_with(c + ".") || c.starts_with(b + ".")) return *child + " is open";
    }
    if (running.names.contains(c)) return *child + " is open";
    return std::nullopt;
}

std::optional<std::string> inUse(const std::string& path, const RunningSet& running)
{
    if (path.empty()) return std::nullopt;
    const auto reason = [](const std::string& holder) {
        return (holder.empty() ? std::string("A program") : holder) + " is running";
    };
    if (auto exact = running.openPaths.find(path); exact != running.openPaths.end()) return reason(exact->second);
    // Everything inside sorts right after "path/".
    const std::string inside = path.back() == '/' ? path : path + "/";
    // The first path not below "/a/b/" settles it, as all paths with that prefix sort together.
    // Searching from "/a/b" could stop at "/a/b-c", since "-" sorts before "/".
    if (auto it = running.openPaths.lower_bound(inside);
        it != running.openPaths.end() && it->first.starts_with(inside)) {
        return reason(it->second);
    }
    return std::nullopt;
}

}  // namespace lumetry::CleanerRunning
