#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/health/SystemSample.h"
#include "probe/BundleIdentifierCache.h"
#include "probe/SystemSource.h"

namespace lumetry {

// One complete raw reading of the machine per call, never failing as a
// whole: a group the system refuses keeps its start values and names its
// resource unavailable. Used from one thread at a time, except
// bundleIdentifier(), which any thread may call.
class SystemReader {
public:
    struct Clocks {
        std::function<Date()> now;          // the moment a reading is stamped with
        std::function<double()> monotonic;  // seconds on a clock that never goes back
    };

    // Reads the live machine.
    SystemReader();
    SystemReader(std::unique_ptr<SystemSource> source, Clocks clocks,
                 std::shared_ptr<BundleIdentifierCache> bundles = nullptr);

    SystemSample read();
    std::optional<std::string> bundleIdentifier(const std::string& bundlePath);

    // The volume space is asked again only after this many seconds.
    static constexpr double spaceReuseSeconds = 30.0;

    static Clocks systemClocks();

private:
    std::optional<VolumeSpace> diskSpace();

    struct LastSpace {
        VolumeSpace space;
        double at = 0;  // monotonic seconds
    };

    std::unique_ptr<SystemSource> source_;
    Clocks clocks_;
    std::shared_ptr<BundleIdentifierCache> bundles_;
    std::optional<LastSpace> lastSpace_;
};

}  // namespace lumetry
