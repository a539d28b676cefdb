#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/base/Date.h"
#include "core/health/Snapshot.h"
#include "core/history/AppRank.h"
#include "core/history/DisplayedHealth.h"
#include "core/history/HistoryMetric.h"
#include "core/history/MinuteRollupOutput.h"

namespace lumetry {

// Rolls snapshots into short samples (closed once they cover 4.5 s), minutes
// of universal time, and each minute's five busiest apps by memory and by CPU.
class MinuteRollup {
public:
    // Snapshots must come in timestamp order. Returns the rows this one closed:
    // at most two samples, one minute and ten app rows.
    MinuteRollupOutput ingest(const Snapshot& snapshot, const DisplayedHealth& displayed);
    // Closes whatever is open, whatever its span.
    MinuteRollupOutput flush();

    static constexpr double sampleSpan = 4.5;
    static constexpr double maxGap = 30;
    static constexpr int topAppCount = 5;

    // Start of the minute of universal time that holds `t`.
    static Date minuteKey(Date t);

private:
    static constexpr std::size_t metricCount = allCases<HistoryMetric>.size();
    static constexpr std::size_t resourceCount = allCases<Resource>.size();

    struct Weighted {
        double weight = 0;
        double sum = 0;
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        void add(double v, double dt);
    };
    struct SampleAccumulator {
        double span = 0;
        Date end;
        std::array<std::optional<double>, metricCount> levels{};
        std::array<Weighted, metricCount> rates{};
        std::array<std::optional<Health>, resourceCount> health{};
        SampleRow row() const;
    };
    struct AppTotals {
        bool seen = false;  // used in the open minute
        std::string name;
        std::optional<std::string> bundleIdentifier;
        double memory = 0;  // byte-seconds
        double cpu = 0;     // seconds of all cores
    };
    struct MinuteAccumulator {
        Date key;
        double covered = 0;  // not capped
        std::array<Weighted, metricCount> stats{};
        std::array<std::optional<Health>, resourceCount> worst{};
    };

    void closeSample(MinuteRollupOutput& out);
    void closeMinute(MinuteRollupOutput& out);
    void rank(const MinuteAccumulator& minute, AppRank list, MinuteRollupOutput& out) const;

    std::optional<SampleAccumulator> sample_;
    std::optional<MinuteAccumulator> minute_;
    // What each app used in the open minute. Entries of apps still running
    // are kept from minute to minute (reset, not rebuilt) to spare the
    // allocations on the history queue; the others are dropped.
    std::unordered_map<std::string, AppTotals> apps_;
    std::optional<Date> lastTimestamp_;
};

}  // namespace lumetry
