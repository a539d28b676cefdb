/*
 * Answers from two stores, one for identifiers found and one for paths known to have none, and
 * runs the lookup only when neither holds the path.
 */
#include "probe/BundleIdentifierCache.h"

#include "probe/BundleInfo.h"
#include "probe/FileSource.h"

namespace lumetry {

BundleIdentifierCache::BundleIdentifierCache()
    : BundleIdentifierCache([](const std::string& path) { return BundleInfo::identifier(FileSource{}, path); })
{}

BundleIdentifierCache::BundleIdentifierCache(Lookup lookup) : lookup_(std::move(lookup)) {}

std::optional<std::string> BundleIdentifierCache::identifier(const std::string& bundlePath)
{
    // Held during the lookup too, so a second request for the path waits and finds the stored
    // answer. The lookup must not call this cache, since the mutex isn't recursive.
    std::lock_guard guard(lock_);
    if (auto hit = hits_.find(bundlePath); hit != hits_.end()) return hit->second;
    if (misses_.contains(bundlePath)) return std::nullopt;
    std::optional<std::string> found = lookup_ ? lookup_(bundlePath) : std::nullopt;
    if (found)
        hits_.emplace(bundlePath, *found);
    else
        misses_.insert(bundlePath);
    return found;
}

}  // namespace lumetry
