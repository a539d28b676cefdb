#include "store/HistoryStore.h"

#include "core/health/Resource.h"
#include "core/history/Cause.h"
#include "core/history/HistoryMetric.h"
#include "probe/UsableCores.h"
#include "store/DateColumn.h"
#include "store/RowLayout.h"
#include "store/Schema.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Readers never fail on what they find: a value that no longer reads as its type
// drops the row (resource, rank) or the key (health, stat), never the query.

namespace lumetry {

namespace {

std::optional<Date> optionalDate(const SQLiteStatement& s, int column)
{
    return s.isNull(column) ? std::nullopt : std::optional(dateAt(s, column));
}

std::optional<std::string> optionalText(const SQLiteStatement& s, int column)
{
    return s.isNull(column) ? std::nullopt : std::optional(s.text(column));
}

std::optional<Resource> resourceAt(const SQLiteStatement& s, int column)
{
    if (s.isNull(column)) return std::nullopt;
    return fromRaw<Resource>(s.text(column));
}

const RowLayout& sampleLayout()
{
    static const RowLayout layout =
        RowLayout::of(Schema::sampleColumns(), "time", "span", Schema::metricColumns(), Schema::sampleHealthColumns());
    return layout;
}

const RowLayout& minuteLayout()
{
    static const RowLayout layout = RowLayout::of(Schema::minuteColumns(), "minute", "covered",
                                                  Schema::minuteStatColumns(), Schema::minuteWorstColumns());
    return layout;
}

// Into a sample's std::map or a minute's CaseMap.
template <typename HealthByResource>
void readHealth(const SQLiteStatement& s, const RowLayout& layout, HealthByResource& into)
{
    std::size_t i = 0;
    for (Resource r : allCases<Resource>) {
        const std::optional<std::int64_t> raw = s.optionalInteger(layout.health[i++]);
        if (raw && *raw >= 0 && *raw <= 2) into.emplace_hint(into.end(), r, static_cast<Health>(*raw));
    }
}

std::string selectFrom(const std::vector<std::string>& columns, const std::string& rest)
{
    std::string names;
    for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
    return "SELECT " + names + rest;
}

SampleRow readSample(const SQLiteStatement& s)
{
    const RowLayout& layout = sampleLayout();
    SampleRow row;
    std::size_t i = 0;
    for (HistoryMetric m : allCases<HistoryMetric>) {
        if (const std::optional<double> v = s.optionalReal(layout.values[i++])) {
            row.values.emplace_hint(row.values.end(), m, *v);
        }
    }
    readHealth(s, layout, row.health);
    row.time = dateAt(s, layout.time);
    row.span = s.real(layout.span);
    return row;
}

// What HistoryPoint::from(readSample(s)) gives, read in place: a day is 17,280 rows.
void readSamplePoint(const SQLiteStatement& s, HistoryPoint& point)
{
    const RowLayout& layout = sampleLayout();
    std::size_t i = 0;
    for (HistoryMetric m : allCases<HistoryMetric>) {
        if (const std::optional<double> v = s.optionalReal(layout.values[i++]))
            point.stats.emplace(m, Stat{*v, *v, *v});
    }
    readHealth(s, layout, point.health);
    point.time = dateAt(s, layout.time);
    point.span = s.real(layout.span);
}

void readStats(const SQLiteStatement& s, const RowLayout& layout, CaseMap<HistoryMetric, Stat>& into)
{
    std::size_t i = 0;
    for (HistoryMetric m : allCases<HistoryMetric>) {
        // A metric counts only with all three of avg, low and high.
        const std::optional<double> avg = s.optionalReal(layout.values[i]);
        const std::optional<double> low = avg ? s.optionalReal(layout.values[i + 1]) : std::nullopt;
        const std::optional<double> high = low ? s.optionalReal(layout.values[i + 2]) : std::nullopt;
        if (high) into.emplace(m, Stat{.avg = *avg, .low = *low, .high = *high});
        i += 3;
    }
}

MinuteRow readMinute(const SQLiteStatement& s)
{
    const RowLayout& layout = minuteLayout();
    MinuteRow row;
    readStats(s, layout, row.stats);
    readHealth(s, layout, row.worst);
    row.minute = dateAt(s, layout.time);
    row.covered = s.real(layout.span);
    return row;
}

// What HistoryPoint::from(readMinute(s)) gives, read in place: a month is 43,200 rows.
void readMinutePoint(const SQLiteStatement& s, HistoryPoint& point)
{
    const RowLayout& layout = minuteLayout();
    readStats(s, layout, point.stats);
    readHealth(s, layout, point.health);
    point.time = dateAt(s, layout.time) + 60.0;
    point.span = s.real(layout.span);
}

const std::string& sampleSelect()
{
    static const std::string sql =
        selectFrom(Schema::sampleColumns(), " FROM samples WHERE time >= ? AND time <= ? ORDER BY time");
    return sql;
}

const std::string& minutesBetween()
{
    static const std::string sql =
        selectFrom(Schema::minuteColumns(), " FROM minutes WHERE minute >= ? AND minute <= ? ORDER BY minute");
    return sql;
}

// For every part of a range but the last: its end is where the next part starts.
const std::string& minutesFromUntil()
{
    static const std::string sql =
        selectFrom(Schema::minuteColumns(), " FROM minutes WHERE minute >= ? AND minute < ? ORDER BY minute");
    return sql;
}

// Reading a row costs about a microsecond, nearly all of it inside SQLite taking
// the 46 columns apart, so a week or a month is read in parts side by side, one
// per core up to four.
std::size_t partCount()
{
    static const std::size_t count = std::min<std::size_t>(usableCores(), 4);
    return count;
}

// Shorter ranges are read at once: starting the threads would cost more than they save.
constexpr double shortestPartedSpan = 86'400;

std::size_t resourceIndex(Resource r)
{
    return static_cast<std::size_t>(std::find(allCases<Resource>.begin(), allCases<Resource>.end(), r) -
                                    allCases<Resource>.begin());
}

}  // namespace

std::int64_t HistoryStore::integer(const std::string& sql)
{
    const auto rows = db_->query(sql, {}, [](const SQLiteStatement& s) { return std::optional(s.integer(0)); });
    return rows.empty() ? 0 : rows.front();
}

std::vector<SampleRow> HistoryStore::samples(Date from, Date to)
{
    return db_->query(sampleSelect(), {dateValue(from), dateValue(to)},
                      [](const SQLiteStatement& s) { return std::optional(readSample(s)); });
}

std::vector<MinuteRow> HistoryStore::minutes(Date from, Date to)
{
    return db_->query(minutesBetween(), {dateValue(from), dateValue(to)},
                      [](const SQLiteStatement& s) { return std::optional(readMinute(s)); });
}

std::vector<HistoryPoint> HistoryStore::points(HistoryRange range, Date end)
{
    const Date from = end - span(range);
    if (usesMinutes(range)) return minutePoints(from - 60.0, end);
    std::vector<HistoryPoint> points;
    // At most one row per five seconds in the range, as the recorder writes them.
    points.reserve(static_cast<std::size_t>((end - from) / 5.0) + 2);
    db_->forEachRow(sampleSelect(), {dateValue(from), dateValue(end)},
                    [&](const SQLiteStatement& s) { readSamplePoint(s, points.emplace_back()); });
    return points;
}

std::vector<HistoryPoint> HistoryStore::minutePoints(Date from, Date to)
{
    const std::size_t parts = longRangeParts_.value_or(partCount());
    if (parts > 1 && !partsFailed_ && to - from >= shortestPartedSpan) {
        // Another connection committing while the parts begin sends them round again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                if (auto points = minutePointsInParts(from, to, parts)) return std::move(*points);
            } catch (const SQLiteError&) {
                // A reader that can't open or read: the main connection reads it
                // all, and reports a failure of its own. Opening readers again
                // would likely fail the same way, so this store reads at once from now on.
                readers_.clear();
                partsFailed_ = true;
                break;
            } catch (const std::system_error&) {
                break;  // no thread to be had
            }
        }
    }
    std::vector<HistoryPoint> points;
    // At most one row per whole minute in the range.
    points.reserve(static_cast<std::size_t>((to - from) / 60.0) + 2);
    db_->forEachRow(minutesBetween(), {dateValue(from), dateValue(to)},
                    [&](const SQLiteStatement& s) { readMinutePoint(s, points.emplace_back()); });
    return points;
}

// The range cut into `parts` stretches of equal time, each read by its own
// connection on its own thread, and joined in order: the stretches are adjacent
// and each comes sorted, so the rows are those of the one query over the range.
// Absent when another connection committed while the parts began.
std::optional<std::vector<HistoryPoint>> HistoryStore::minutePointsInParts(Date from, Date to, std::size_t parts)
{
    while (readers_.size() < parts) {
        // The file the main connection has open, by its full name: the path it
        // was given may be relative to a folder that is no longer current.
        const char* file = sqlite3_db_filename(db_->handle(), "main");
        std::shared_ptr<SQLiteDatabase> reader = SQLiteDatabase::openReadOnly(file ? file : path_);
        if (busyWait_) reader->waitWith(busyWait_);
        reader->exec("PRAGMA mmap_size = 268435456");
        readers_.push_back(std::move(reader));
    }

    // Each part is a statement on its own connection, and its first step fixes
    // the state it reads. The parts read one state only if nobody committed
    // between the first part's step and the last one's, which the main
    // connection's data version, asked before and after, tells.
    const std::int64_t version = integer("PRAGMA data_version");
    const double start = from.secondsSince1970;
    const double width = to - from;
    const auto bound = [&](std::size_t i) {
        return i == parts ? to.secondsSince1970 : start + width * static_cast<double>(i) / static_cast<double>(parts);
    };
    std::vector<std::unique_ptr<SQLiteStatement>> statements;
    std::vector<char> hasRow;
    for (std::size_t i = 0; i < parts; ++i) {
        const bool last = i + 1 == parts;
        statements.push_back(readers_[i]->prepare(last ? minutesBetween() : minutesFromUntil(),
                                                  {SQLiteValue::real(bound(i)), SQLiteValue::real(bound(i + 1))}));
        hasRow.push_back(readers_[i]->step(*statements[i]) ? 1 : 0);
    }
    if (integer("PRAGMA data_version") != version) return std::nullopt;

    std::vector<std::vector<HistoryPoint>> pieces(parts);
    std::vector<std::exception_ptr> errors(parts);
    const auto readPart = [&](std::size_t i, bool row) {
        try {
            SQLiteStatement& statement = *statements[i];
            // The first part gathers the whole range; the others are appended to it.
            pieces[i].reserve(static_cast<std::size_t>(width / 60.0 / static_cast<double>(i == 0 ? 1 : parts)) + 2);
            for (; row; row = readers_[i]->step(statement)) readMinutePoint(statement, pieces[i].emplace_back());
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < parts; ++i) threads.emplace_back(readPart, i, hasRow[i] != 0);
        readPart(0, hasRow[0] != 0);
    }
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    std::vector<HistoryPoint> points = std::move(pieces[0]);
    for (std::size_t i = 1; i < parts; ++i) points.insert(points.end(), pieces[i].begin(), pieces[i].end());
    return points;
}

std::vector<MinuteAppRow> HistoryStore::topApps(Date at)
{
    const Date minute{std::floor(at.secondsSince1970 / 60.0) * 60.0};
    return db_->query("SELECT minute, rank, position, app_id, name, bundle_id, value FROM minute_apps\n"
                      "WHERE minute = ? ORDER BY rank, position",
                      {dateValue(minute)}, [](const SQLiteStatement& s) -> std::optional<MinuteAppRow> {
                          const std::int64_t rank = s.integer(1);
                          if (s.isNull(1) || rank < 0 || rank > 1) return std::nullopt;
                          return MinuteAppRow{
                              .minute = dateAt(s, 0),
                              .rank = static_cast<AppRank>(rank),
                              // Stored as written; only a value beyond int's range is clamped.
                              .position = static_cast<int>(std::clamp<std::int64_t>(
                                  s.integer(2), std::numeric_limits<int>::min(), std::numeric_limits<int>::max())),
                              .appID = s.text(3),
                              .name = s.text(4),
                              .bundleIdentifier = optionalText(s, 5),
                              .value = s.real(6),
                          };
                      });
}

std::vector<EpisodeRow> HistoryStore::episodes(Date from, Date to)
{
    return db_->query("SELECT resource, start, \"end\", peak, peak_text, top_app, top_value FROM episodes\n"
                      "WHERE start <= ? AND (\"end\" IS NULL OR \"end\" >= ?) ORDER BY start DESC",
                      {dateValue(to), dateValue(from)}, [](const SQLiteStatement& s) -> std::optional<EpisodeRow> {
                          const std::optional<Resource> resource = resourceAt(s, 0);
                          if (!resource) return std::nullopt;
                          return EpisodeRow{
                              .resource = *resource,
                              .start = dateAt(s, 1),
                              .end = optionalDate(s, 2),
                              .peak = s.real(3),
                              .peakText = s.text(4),
                              .topApp = optionalText(s, 5),
                              .topValue = optionalText(s, 6),
                          };
                      });
}

std::vector<DayRow> HistoryStore::days(const std::string& from, const std::string& through)
{
    std::vector<DayRow> rows = db_->query(
        "SELECT day, resource, strain_s, problem_s, causes FROM days WHERE day >= ? AND day <= ?",
        {SQLiteValue::text(from), SQLiteValue::text(through)}, [](const SQLiteStatement& s) -> std::optional<DayRow> {
            const std::optional<Resource> resource = resourceAt(s, 1);
            if (!resource) return std::nullopt;
            return DayRow{
                .day = s.text(0),
                .resource = *resource,
                .strainSeconds = s.real(2),
                .problemSeconds = s.real(3),
                .causes = decodeCauses(s.text(4)).value_or(std::vector<Cause>{}),
            };
        });
    std::stable_sort(rows.begin(), rows.end(), [](const DayRow& a, const DayRow& b) {
        if (a.day != b.day) return a.day < b.day;
        return resourceIndex(a.resource) < resourceIndex(b.resource);
    });
    return rows;
}

std::vector<AlertRow> HistoryStore::alerts(std::int64_t limit)
{
    return db_->query("SELECT id, time, started, resource, message, cause, cleared, read FROM alerts\n"
                      "ORDER BY time DESC, id DESC LIMIT ?",
                      {SQLiteValue::integer(limit)}, [](const SQLiteStatement& s) -> std::optional<AlertRow> {
                          const std::optional<Resource> resource = resourceAt(s, 3);
                          if (!resource) return std::nullopt;
                          return AlertRow{
                              .id = s.integer(0),
                              .time = dateAt(s, 1),
                              .started = dateAt(s, 2),
                              .resource = *resource,
                              .message = s.text(4),
                              .cause = optionalText(s, 5),
                              .cleared = optionalDate(s, 6),
                              .read = s.integer(7) != 0,
                          };
                      });
}

std::int64_t HistoryStore::unreadAlertCount() { return integer("SELECT COUNT(*) FROM alerts WHERE read = 0"); }

std::optional<Date> HistoryStore::lastSampleTime()
{
    const auto times =
        db_->query("SELECT MAX(time) FROM samples", {}, [](const SQLiteStatement& s) { return optionalDate(s, 0); });
    return times.empty() ? std::nullopt : std::optional(times.front());
}

std::int64_t HistoryStore::rowCount(HistoryTable table)
{
    return integer("SELECT COUNT(*) FROM " + std::string(rawValue(table)));
}

}  // namespace lumetry
