/*
 * Turns episodes into finished row texts and serves them to Qt views. lines() builds the rows
 * without touching a model, update() hands them to the keyed list, and data() and flags() read
 * them back by row number. The texts are made in lines() from the `now` it is given, so wording
 * that depends on the time changes only when new lines are built and passed in.
 */
#include "app/history/SlowPeriodsModel.h"

#include <cstdio>
#include <set>

#include "app/kit/IdentifierText.h"

namespace lumetry {

std::string SlowLine::lineText(bool worst) const
{
    return texts.type + " | " + texts.when + " | " + texts.lasted + " | " + (worst ? texts.worst + " | " : "") +
           texts.topApp.value_or("No single app");
}

std::string SlowLine::spoken() const
{
    std::string text = texts.type + ", " + texts.when;
    if (texts.stillHappening) text += ", still happening";
    text += ", lasted " + texts.lasted + ", at its worst " + texts.worst + ", ";
    // The value is spoken only after an app's name; without an app it is left out even if set.
    if (texts.topApp)
        text += "top app " + *texts.topApp + (texts.topValue ? " " + *texts.topValue : "");
    else
        text += "no single app";
    return text;
}

SlowPeriodsModel::SlowPeriodsModel(QObject* parent) : KeyedListModel<SlowLine>(parent) {}

std::vector<SlowLine> SlowPeriodsModel::lines(const std::vector<EpisodeRow>& episodes, Date now,
                                              const Calendar& calendar)
{
    std::vector<SlowLine> out;
    out.reserve(episodes.size());
    std::set<std::string> keys;
    for (const EpisodeRow& episode : episodes) {
        // A period is its resource and its start.
        char start[32];
        // Fixed decimals give a period the same key at each refresh: a start of 12.5 always prints
        // as "12.500".
        std::snprintf(start, sizeof start, "%.3f", episode.start.secondsSince1970);
        // Starts that agree to the millisecond print alike, so uniqueKey() also gets the set
        // shared by this whole pass.
        out.push_back({.key = uniqueKey(keys, "period:" + std::string(rawValue(episode.resource)) + "@" + start),
                       .texts = HistoryScreenText::slowRow(episode, now, calendar)});
    }
    return out;
}

QVariant SlowPeriodsModel::data(const QModelIndex& index, int role) const
{
    // row() is reached only with a number inside the list; a stale index gets an empty answer.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SlowLine& line = row(index.row());
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(line.lineText(true));
        case Qt::AccessibleTextRole: return QString::fromStdString(line.spoken());
        case Qt::ToolTipRole:
            // The row cuts a long app name to fit; the tooltip has it whole.
            if (!line.texts.topApp) return {};
            return IdentifierText::tooltipText(QString::fromStdString(*line.texts.topApp), std::nullopt);
        default: return {};
    }
}

Qt::ItemFlags SlowPeriodsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace lumetry

#include "moc_SlowPeriodsModel.cpp"
