#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "probe/disk/CachedScan.h"

namespace lumetry {

// Saving the scan failed; the previous file stays as it was.
class ScanCacheError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The saved scan file "space-map.json" in the data folder.
struct ScanCache {
    std::string path;

    // DATA_HOME/Lumetry/space-map.json for the given data home
    // ($XDG_DATA_HOME or ~/.local/share).
    static std::string defaultPath(const std::string& dataHome);
    // The same in this user's data home.
    static std::string defaultPath();

    // Creates the data folder when missing (owner only), then replaces the
    // file atomically. Throws ScanCacheError with the system's description.
    void save(const CachedScan& scan) const;

    // Nothing for a missing, unreadable or malformed file, another version, or
    // a tree whose sizes, counts or dates are out of range.
    std::optional<CachedScan> load() const;

    bool operator==(const ScanCache&) const = default;
};

}  // namespace lumetry
