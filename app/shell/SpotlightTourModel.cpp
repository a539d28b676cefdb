/*
 * Holds the tour's position and whether it is shown, and stores the seen version so that the tour
 * doesn't start by itself again. startIfNeeded() and replay() open it at stop 0, next() and back()
 * move one stop, and finish() closes it. Listeners get only changed(), which carries no data and
 * is sent after the state is updated, so they read the getters again.
 */
#include "app/shell/SpotlightTourModel.h"

#include <algorithm>

#include "app/live/UserDefaults.h"

namespace lumetry {

SpotlightTourModel& SpotlightTourModel::shared()
{
    // The object is created on first use and not deleted, so no destructor runs for it during
    // static teardown.
    static SpotlightTourModel* model = new SpotlightTourModel(UserDefaults::standard());
    return *model;
}

SpotlightTourModel::SpotlightTourModel(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults)
{}

const std::array<TourStop, 4>& SpotlightTourModel::stops()
{
    // The number of entries must stay lastStop + 1.
    static const std::array<TourStop, 4> table{
        TourStop{std::nullopt, std::nullopt, "hand.wave", "A quick tour",
                 "Lumetry tells you why your computer is slow and which app is behind it."},
        TourStop{"nav.Monitor", AppSection::monitor, "waveform.path.ecg", "See what's using your computer",
                 "Memory, CPU, disk and heat at the top. Every app below, with its helper processes counted as one."},
        TourStop{"status", std::nullopt, "circle.fill", "One color for how your computer is doing",
                 "Teal is healthy, amber is under strain, coral is a problem. The same dot sits in your tray."},
        TourStop{std::nullopt, std::nullopt, "bell", "A heads-up when it matters",
                 "If something stays red for two minutes, Lumetry sends one notification. It never quits or changes "
                 "anything on its own."},
    };
    return table;
}

const TourStop& SpotlightTourModel::currentStop() const
{
    return stops()[std::size_t(std::clamp(index_, 0, lastStop))];
}

void SpotlightTourModel::startIfNeeded()
{
    // A missing entry reads as 0, below version 1, so the tour starts; raising version would show
    // it again to those who saw the old one.
    if (defaults_.value(seenVersionKey).toInt() >= version) return;
    if (isPresented_) return;
    index_ = 0;
    isPresented_ = true;
    emit changed();
}

void SpotlightTourModel::next()
{
    if (index_ < lastStop) {
        ++index_;
        emit changed();
        return;
    }
    finish();
}

void SpotlightTourModel::back()
{
    if (index_ < 1) return;
    --index_;
    emit changed();
}

void SpotlightTourModel::finish()
{
    defaults_.setValue(seenVersionKey, version);
    isPresented_ = false;
    emit changed();
}

void SpotlightTourModel::replay()
{
    index_ = 0;
    isPresented_ = true;
    emit changed();
}

}  // namespace lumetry

#include "moc_SpotlightTourModel.cpp"
