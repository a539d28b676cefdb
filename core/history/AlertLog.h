#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/health/Snapshot.h"
#include "core/history/AlertClear.h"
#include "core/history/AlertNotice.h"
#include "core/history/AlertRow.h"
#include "core/history/DisplayedHealth.h"

namespace lumetry {

// Turns the notices of a tick into alert rows, and the end of a red run into
// a clear of that resource's open alerts.
class AlertLog {
public:
    struct Result {
        std::vector<AlertRow> alerts;
        std::vector<AlertClear> cleared;

        bool operator==(const Result&) const = default;
    };

    Result ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const std::vector<AlertNotice>& alerted);
    // Ends every open alert at its run's last red tick, and empties the log.
    std::vector<AlertClear> closeOpen();
    // The next snapshot starts afresh, without a gap test.
    void forgetLastTimestamp() { lastTimestamp_.reset(); }

    static constexpr double maxGap = 30;

private:
    struct Red {
        Date start;
        Date last;
    };

    std::map<Resource, Red> red_;
    std::set<Resource> open_;
    std::optional<Date> lastTimestamp_;
};

}  // namespace lumetry
