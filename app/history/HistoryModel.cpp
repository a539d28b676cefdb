/*
 * Keeps the data behind the history screen and announces changes through signals. reload() and
 * select() queue work on the recorder and return at once; a reload's answer replaces loaded_, end_
 * and phase_ together, then rebuild() shapes the strips and the series from them. Late answers are
 * told apart by generation_ for points and by the moment itself for apps. The moment queries work
 * from moment_, end_, range_ and strips_, so their results can change after a reload while the
 * pick stays the same.
 */
#include "app/history/HistoryModel.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/history/HistoryDisplay.h"
#include "core/history/HistoryShaping.h"
#include "store/HistoryRecorder.h"

namespace lumetry {

namespace {

const std::vector<HistoryPoint> noPoints;
const std::vector<EpisodeRow> noEpisodes;
// So far back that the first revisionChanged() passes either wait when no reload has run yet.
constexpr Date distantPast{std::numeric_limits<double>::lowest()};

}  // namespace

// end_ is set by calling now_, which works because now_ is declared before end_ in the class.
HistoryModel::HistoryModel(std::shared_ptr<HistoryRecorder> recorder, Clock now, QObject* parent)
    : QObject(parent), recorder_(std::move(recorder)), now_(std::move(now)), end_(now_()), lastReload_(distantPast)
{}

HistoryModel::HistoryModel(std::vector<HistoryPoint> points, std::vector<EpisodeRow> episodes,
                           std::vector<MinuteAppRow> apps, Date end, Date moment, QObject* parent)
    : QObject(parent), now_(WallClock::now), end_(end), lastReload_(distantPast)
{
    phase_ = Phase::ready;
    loaded_ = std::make_shared<const Loaded>(Loaded{std::move(points), std::move(episodes)});
    apps_ = std::move(apps);
    appsRead_ = true;
    moment_ = moment;
    rebuild();
}

const std::vector<HistoryPoint>& HistoryModel::points() const { return loaded_ ? loaded_->points : noPoints; }

const std::vector<EpisodeRow>& HistoryModel::episodes() const { return loaded_ ? loaded_->episodes : noEpisodes; }

double HistoryModel::reloadWait(HistoryRange range) { return usesMinutes(range) ? 60.0 : 5.0; }

void HistoryModel::reload()
{
    if (!recorder_) return;
    // Each reload takes a new number, so of several in flight only the last one started may
    // deliver.
    const int tag = ++generation_;
    const HistoryRange range = range_;
    const Date end = now_();
    lastReload_ = end;
    QPointer<HistoryModel> self(this);
    using Answer = std::shared_ptr<const Loaded>;
    recorder_->read<Answer>(
        [range, end](HistoryStore& store) -> Answer {
            auto loaded = std::make_shared<Loaded>();
            loaded->points = store.points(range, end);
            loaded->episodes = store.episodes(end - span(range), end);
            return loaded;
        },
        [self, tag, end](HistoryResult<Answer> result) {
            // The QPointer is null once the model is destroyed. A failed read leaves the earlier
            // points, end and phase as they were.
            if (!self || self->generation_ != tag || !result.ok()) return;
            self->loaded_ = result.value();
            self->end_ = end;
            self->phase_ = Phase::ready;
            self->rebuild();
        });
}

void HistoryModel::revisionChanged()
{
    if (now_() - lastReload_ >= reloadWait(range_)) reload();
}

void HistoryModel::setRange(HistoryRange range)
{
    if (range == range_) return;
    range_ = range;
    moment_.reset();
    apps_.clear();
    appsRead_ = false;
    emit rangeChanged();
    emit momentChanged();
    reload();
}

void HistoryModel::setResource(Resource resource)
{
    resource_ = resource;
    emit resourceChanged();
    rebuild();
}

void HistoryModel::pick(double fraction)
{
    // NaN counts as the left edge.
    const double clamped = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
    const Date start = end_ - span(range_);
    // With a span of 24 h, a fraction of 0.25 picks the moment 6 h after the start, which is 18 h
    // before end_.
    select(start + clamped * span(range_));
}

void HistoryModel::select(Date moment)
{
    moment_ = moment;
    apps_.clear();
    appsRead_ = false;
    emit momentChanged();
    if (!recorder_) return;
    QPointer<HistoryModel> self(this);
    recorder_->read<std::vector<MinuteAppRow>>([moment](HistoryStore& store) { return store.topApps(moment); },
                                               [self, moment](HistoryResult<std::vector<MinuteAppRow>> result) {
                                                   // Comparing moments also drops an answer that
                                                   // arrives after setRange() has cleared the pick.
                                                   if (!self || self->moment_ != moment) return;
                                                   if (result.ok()) self->apps_ = result.value();
                                                   // Set after a failed read too, with the list left
                                                   // empty, so the wait ends instead of showing as
                                                   // reading for good.
                                                   self->appsRead_ = true;
                                                   emit self->momentChanged();
                                               });
}

void HistoryModel::rebuild()
{
    std::map<Resource, std::vector<StripCell>> strips;
    for (Resource resource : allCases<Resource>)
        strips[resource] = HistoryShaping::strip(points(), resource, range_, end_);
    strips_ = std::move(strips);
    series_ = HistoryShaping::series(points(), HistoryDisplay::chartMetric(resource_), range_, end_);
    emit dataChanged();
}

std::optional<double> HistoryModel::momentFraction() const
{
    if (!moment_) return std::nullopt;
    // A reload moves end_ forward, so a pick near the left edge can drop below 0 and then has no
    // position, though momentCell() still clamps it to the first cell.
    const double fraction = (*moment_ - (end_ - span(range_))) / span(range_);
    if (fraction >= 0 && fraction <= 1) return fraction;
    return std::nullopt;
}

std::optional<StripCell> HistoryModel::momentCell(Resource resource) const
{
    if (!moment_) return std::nullopt;
    const auto found = strips_.find(resource);
    if (found == strips_.end() || found->second.empty()) return std::nullopt;
    const std::vector<StripCell>& strip = found->second;
    // Counts buckets from the range's start: with 300 s buckets, a moment 1000 s in gives 3.33 and
    // so cell 3. A moment exactly at end_ would land one past the last cell, which the clamp
    // brings back.
    const double x = (*moment_ - (end_ - span(range_))) / bucket(range_);
    // Clamped while still a double, so a moment far outside the range never
    // meets an integer conversion it cannot fit.
    const double last = static_cast<double>(strip.size() - 1);
    const double index = std::isnan(x) ? 0.0 : std::clamp(std::trunc(x), 0.0, last);
    return strip[static_cast<std::size_t>(index)];
}

bool HistoryModel::momentHasReadings() const
{
    for (Resource resource : allCases<Resource>) {
        const std::optional<StripCell> cell = momentCell(resource);
        if (cell && cell->health) return true;
    }
    return false;
}

}  // namespace lumetry

#include "moc_HistoryModel.cpp"
