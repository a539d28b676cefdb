#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace lumetry {

// Bundle identifiers by bundle path, every answer (found or not) kept for the
// life of the cache. Safe to ask from any thread; concurrent first requests
// for one path make one lookup.
class BundleIdentifierCache {
public:
    using Lookup = std::function<std::optional<std::string>(const std::string& bundlePath)>;

    // Looks bundles up on the real file system.
    BundleIdentifierCache();
    explicit BundleIdentifierCache(Lookup lookup);

    std::optional<std::string> identifier(const std::string& bundlePath);

private:
    Lookup lookup_;
    std::mutex lock_;
    std::unordered_map<std::string, std::string> hits_;
    std::set<std::string> misses_;
};

}  // namespace lumetry
