#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/Date.h"
#include "core/health/Resource.h"
#include "core/history/ChartBucket.h"
#include "core/history/EpisodeRow.h"
#include "core/history/HistoryPoint.h"
#include "core/history/HistoryRange.h"
#include "core/history/MinuteAppRow.h"
#include "core/history/StripCell.h"
#include "probe/WallClock.h"

namespace lumetry {

class HistoryRecorder;

// What the history screen, its chart and its inspector show: the range and
// resource chosen, the points and slow periods read for that range, the strips
// and chart series shaped from them, and the picked moment with the busiest
// apps of its minute. Lives on the main thread; every read goes through the
// recorder's queue, and an answer for a range or moment the user has since
// left is dropped.
class HistoryModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { reading, ready };
    using Clock = std::function<Date()>;

    // A model that reads through `recorder`; it reads nothing until reload().
    explicit HistoryModel(std::shared_ptr<HistoryRecorder> recorder, Clock now = WallClock::now,
                          QObject* parent = nullptr);
    // A model on sample data: no recorder, never reads.
    HistoryModel(std::vector<HistoryPoint> points, std::vector<EpisodeRow> episodes, std::vector<MinuteAppRow> apps,
                 Date end, Date moment, QObject* parent = nullptr);

    HistoryRange range() const { return range_; }
    Resource resource() const { return resource_; }
    Phase phase() const { return phase_; }
    const std::vector<HistoryPoint>& points() const;
    const std::vector<EpisodeRow>& episodes() const;
    const std::map<Resource, std::vector<StripCell>>& strips() const { return strips_; }
    const std::vector<ChartBucket>& series() const { return series_; }
    std::optional<Date> moment() const { return moment_; }
    const std::vector<MinuteAppRow>& apps() const { return apps_; }
    bool appsRead() const { return appsRead_; }
    Date end() const { return end_; }
    Date lastReload() const { return lastReload_; }
    int generation() const { return generation_; }
    bool hasRecorder() const { return recorder_ != nullptr; }
    Date now() const { return now_(); }

    // Reads the range's points and slow periods ending now.
    void reload();
    // On a new recorder revision: reloads when the last reload is at least 5 s
    // (hour, day) or 60 s (week, month) old.
    void revisionChanged();
    void setRange(HistoryRange range);
    // Sets the charted resource and reshapes from the points in memory.
    void setResource(Resource resource);
    // A tap at `fraction` of a strip's width; clamped to the range here.
    void pick(double fraction);
    void select(Date moment);

    std::optional<double> momentFraction() const;
    std::optional<StripCell> momentCell(Resource resource) const;
    bool momentHasReadings() const;

    // Seconds between reloads caused by new revisions.
    static double reloadWait(HistoryRange range);

signals:
    void rangeChanged();
    void resourceChanged();
    // points, episodes, end, phase, strips or series changed
    void dataChanged();
    // moment, apps or appsRead changed
    void momentChanged();

private:
    struct Loaded {
        std::vector<HistoryPoint> points;
        std::vector<EpisodeRow> episodes;
    };
    void rebuild();

    std::shared_ptr<HistoryRecorder> recorder_;
    Clock now_;
    HistoryRange range_ = HistoryRange::day;
    Resource resource_ = Resource::memory;
    Phase phase_ = Phase::reading;
    // Shared with the queue's answer so a month of points is never copied.
    std::shared_ptr<const Loaded> loaded_;
    std::map<Resource, std::vector<StripCell>> strips_;
    std::vector<ChartBucket> series_;
    std::optional<Date> moment_;
    std::vector<MinuteAppRow> apps_;
    bool appsRead_ = false;
    Date end_;
    int generation_ = 0;
    Date lastReload_;
};

}  // namespace lumetry
