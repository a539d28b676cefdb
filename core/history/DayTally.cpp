/*
 * Counts the seconds each resource was shown as strain or problem, by local day, and turns them
 * into rows for storage. Before a snapshot is ingested, the caller asks daysToResume which days
 * need their stored rows, and answers with resume, or with postpone when the read failed. These
 * methods share days_, where even an empty entry means the day is held. A postponed day keeps
 * counting, but ingest returns no rows for it.
 */
#include "core/history/DayTally.h"

#include <algorithm>

#include "core/history/Cause.h"

namespace lumetry {

DayTally::DayTally(Calendar calendar, const std::vector<DayRow>& seedDays) : calendar_(std::move(calendar))
{
    for (const DayRow& row : seedDays) {
        seed(row);
        if (!seededLatest_ || *seededLatest_ < row.day) seededLatest_ = row.day;
    }
}

// Replaces what is held for the row's day and resource, where add sums. Unless the day was
// postponed, resume must therefore come before ingest counts into it, or the stored totals
// overwrite the new seconds.
void DayTally::seed(const DayRow& row)
{
    Tally tally{.strain = row.strainSeconds, .problem = row.problemSeconds, .causes = {}};
    for (const Cause& c : row.causes) tally.causes.insert_or_assign(c.appID, c);
    days_[row.day][row.resource] = std::move(tally);
}

std::string DayTally::dayOf(Date time) const
{
    std::string key = DayRow::key(time, calendar_);
    // A clock set back across midnight while running keeps counting into the
    // day already under way, where those seconds were really spent.
    const std::optional<std::string>& floor = current_ ? current_ : seededLatest_;
    // Comparing the keys as text compares the dates, since they are zero-padded.
    if (floor && key < *floor) key = *floor;
    return key;
}

void DayTally::add(const DayRow& row)
{
    Tally& tally = days_[row.day][row.resource];
    tally.strain += row.strainSeconds;
    tally.problem += row.problemSeconds;
    // The name seen as lead in this run is the newer one.
    for (const Cause& c : row.causes) {
        // With 20 s counted in this run and 100 s stored, the cause ends at 120 s and keeps this
        // run's name.
        auto [it, inserted] = tally.causes.try_emplace(c.appID, c);
        if (!inserted) it->second.seconds += c.seconds;
    }
}

std::vector<std::string> DayTally::daysToResume(Date time) const
{
    std::vector<std::string> out(postponed_.begin(), postponed_.end());
    std::string key = dayOf(time);
    // A postponed day is in days_ as well, so it can't be listed twice.
    if (!days_.contains(key)) out.push_back(std::move(key));
    return out;
}

std::vector<DayRow> DayTally::resume(const std::string& day, const std::vector<DayRow>& stored)
{
    if (!postponed_.contains(day)) {
        // Holds the day even when nothing is stored for it, so that daysToResume stops asking.
        days_.try_emplace(day);
        for (const DayRow& row : stored)
            if (row.day == day) seed(row);
        return {};
    }
    postponed_.erase(day);
    for (const DayRow& row : stored)
        if (row.day == day) add(row);
    if (day == current_) return {};
    std::vector<DayRow> out = rows(day);
    days_.erase(day);
    return out;
}

void DayTally::postpone(const std::string& day)
{
    // A day already held has its stored rows, or is waiting for them.
    if (days_.try_emplace(day).second) postponed_.insert(day);
}

std::vector<DayRow> DayTally::ingest(const Snapshot& snapshot, const DisplayedHealth& displayed, const Leads& leads,
                                     bool minuteClosed)
{
    const std::string key = dayOf(snapshot.timestamp);

    std::vector<DayRow> out;
    if (current_ && *current_ != key) {
        // Taken before current_ moves on and before this interval is added, so the finished day's
        // totals are final.
        out = currentRows();
        // A postponed day stays until its stored rows are added.
        if (!postponed_.contains(*current_)) days_.erase(*current_);
    } else if (minuteClosed) {
        out = currentRows();
    }
    // The whole interval goes to the day of the timestamp: a 10 s snapshot taken at 00:00:04
    // counts fully into the new day.
    current_ = key;
    days_.try_emplace(key);

    const double dt = snapshot.interval >= 0 ? snapshot.interval : 0;
    for (Resource r : allCases<Resource>) {
        if (snapshot.unavailable.contains(r)) continue;
        const auto shown = displayed.find(r);
        if (shown == displayed.end() || shown->second == Health::ok) continue;
        Tally& t = days_[key][r];
        if (shown->second == Health::strain) {
            t.strain += dt;
        } else {
            // Any health other than ok and strain lands here, and its seconds count even without a
            // lead.
            t.problem += dt;
            if (const auto lead = leads.find(r); lead != leads.end()) {
                Cause& c = t.causes[lead->second.appID];
                c.appID = lead->second.appID;
                c.name = lead->second.name;
                c.seconds += dt;
            }
        }
    }
    return out;
}

std::vector<DayRow> DayTally::currentRows() const
{
    if (!current_ || postponed_.contains(*current_)) return {};
    return rows(*current_);
}

std::vector<DayRow> DayTally::rows(const std::string& day) const
{
    std::vector<DayRow> out;
    out.reserve(allCases<Resource>.size());
    const auto dayEntry = days_.find(day);
    for (Resource r : allCases<Resource>) {
        DayRow row{.day = day, .resource = r, .strainSeconds = 0, .problemSeconds = 0, .causes = {}};
        if (dayEntry != days_.end()) {
            if (const auto t = dayEntry->second.find(r); t != dayEntry->second.end()) {
                row.strainSeconds = t->second.strain;
                row.problemSeconds = t->second.problem;
                for (const auto& [id, cause] : t->second.causes) row.causes.push_back(cause);
                // The map's order is arbitrary; this sort makes the rows repeatable. Only the copy
                // is cut, so an app now in sixth place keeps its seconds and can still rise.
                keepTopCauses(row.causes, causeLimit);
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

}  // namespace lumetry
