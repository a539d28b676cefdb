/*
 * Keeps three models over one shared recorder, all children of this object and destroyed with it.
 * pickMoments looks only at the episodes the models hold when it is called, so what start asks for
 * has to have arrived by then.
 */
#include "app/history/HistoryFileModels.h"

#include "store/HistoryRecorder.h"

namespace lumetry {

HistoryFileModels::HistoryFileModels(std::shared_ptr<HistoryRecorder> recorder, Calendar calendar,
                                     HistoryModel::Clock now, QObject* parent)
    : QObject(parent),
      day_(new HistoryModel(recorder, now, this)),
      week_(new HistoryModel(recorder, now, this)),
      report_(new ReportModel(recorder, calendar, now, this))
{}

void HistoryFileModels::start()
{
    day_->reload();
    week_->setRange(HistoryRange::week);
    report_->reload();
}

void HistoryFileModels::pickMoments()
{
    pickMemoryMoment(*day_);
    pickMemoryMoment(*week_);
}

void HistoryFileModels::pickMemoryMoment(HistoryModel& model)
{
    const EpisodeRow* latest = nullptr;
    for (const EpisodeRow& episode : model.episodes()) {
        // The first of equal starts wins.
        if (episode.resource == Resource::memory && (!latest || episode.start > latest->start)) latest = &episode;
    }
    // Without a memory period the model keeps the moment it had.
    if (latest) model.select(latest->start + 120);
}

}  // namespace lumetry

#include "moc_HistoryFileModels.cpp"
