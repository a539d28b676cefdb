#include "store/HistoryStore.h"

#include "core/health/Resource.h"
#include "core/history/Cause.h"
#include "core/history/HistoryMetric.h"
#include "core/history/Retention.h"
#include "store/DateColumn.h"
#include "store/Schema.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace lumetry {

namespace {

SQLiteValue text(std::string_view s) { return SQLiteValue::text(std::string(s)); }

// A sample's std::map or a minute's CaseMap.
template <typename HealthByResource>
SQLiteValue health(const HealthByResource& map, Resource r)
{
    auto it = map.find(r);
    return it == map.end() ? SQLiteValue::null() : SQLiteValue::integer(rawValue(it->second));
}

std::string placeholders(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
    return out;
}

// A row already stored under the same key stays: after a clock set back the
// same minute or sample time comes round again, and what was recorded then
// is not overwritten by what the set-back clock says now.
std::string insertNew(const std::string& table, const std::vector<std::string>& columns)
{
    std::string names;
    for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders(columns.size()) +
           ") ON CONFLICT DO NOTHING";
}

// A day's row grows as the day goes on and is never made smaller by a write
// of lower totals. The causes go with the problem seconds; a stored total that
// no longer reads as a number is replaced.
constexpr const char* dayUpsert =
    "INSERT INTO days (day, resource, strain_s, problem_s, causes) VALUES (?, ?, ?, ?, ?)\n"
    "ON CONFLICT (day, resource) DO UPDATE SET\n"
    "    strain_s = CASE WHEN typeof(strain_s) IN ('integer', 'real') AND strain_s > excluded.strain_s\n"
    "        THEN strain_s ELSE excluded.strain_s END,\n"
    "    problem_s = CASE WHEN typeof(problem_s) IN ('integer', 'real') AND problem_s > excluded.problem_s\n"
    "        THEN problem_s ELSE excluded.problem_s END,\n"
    "    causes = CASE WHEN typeof(problem_s) IN ('integer', 'real') AND problem_s > excluded.problem_s\n"
    "        THEN causes ELSE excluded.causes END";

std::int64_t clampedBytes(std::uint64_t bytes)
{
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes > max ? max : bytes);
}

// The columns in the order write() binds its values: key, span, the metrics'
// columns and the health columns, as the schema names them.
std::vector<std::string> bindOrder(std::vector<std::string> columns, const std::vector<std::string>& metrics,
                                   const std::vector<std::string>& health)
{
    columns.insert(columns.end(), metrics.begin(), metrics.end());
    columns.insert(columns.end(), health.begin(), health.end());
    return columns;
}

const std::string& minuteInsert()
{
    static const std::string sql = insertNew(
        "minutes", bindOrder({"minute", "covered"}, Schema::minuteStatColumns(), Schema::minuteWorstColumns()));
    return sql;
}

const std::string& sampleInsert()
{
    static const std::string sql =
        insertNew("samples", bindOrder({"time", "span"}, Schema::metricColumns(), Schema::sampleHealthColumns()));
    return sql;
}

}  // namespace

void HistoryStore::write(const RollupOutput& output)
{
    if (output.isEmpty()) return;
    db_->transaction([&] {
        // Clears first, so an alert inserted by the same output stays open.
        for (const AlertClear& c : output.cleared)
            db_->run("UPDATE alerts SET cleared = ? WHERE resource = ? AND cleared IS NULL",
                     {dateValue(c.at), text(rawValue(c.resource))});
        for (const AlertRow& a : output.alerts)
            db_->run("INSERT INTO alerts (time, started, resource, message, cause, cleared, read) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {dateValue(a.time), dateValue(a.started), text(rawValue(a.resource)), SQLiteValue::text(a.message),
                      SQLiteValue::text(a.cause), a.cleared ? dateValue(*a.cleared) : SQLiteValue::null(),
                      SQLiteValue::integer(a.read ? 1 : 0)});
        for (const EpisodeRow& e : output.episodes)
            db_->run("INSERT INTO episodes (resource, start, \"end\", peak, peak_text, top_app, top_value) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)\n"
                     "ON CONFLICT (resource, start) DO UPDATE SET \"end\" = excluded.\"end\", peak = excluded.peak,\n"
                     "    peak_text = excluded.peak_text, top_app = excluded.top_app, top_value = excluded.top_value",
                     {text(rawValue(e.resource)), dateValue(e.start), e.end ? dateValue(*e.end) : SQLiteValue::null(),
                      SQLiteValue::real(e.peak), SQLiteValue::text(e.peakText), SQLiteValue::text(e.topApp),
                      SQLiteValue::text(e.topValue)});
        for (const DayRow& d : output.days)
            db_->run(dayUpsert,
                     {SQLiteValue::text(d.day), text(rawValue(d.resource)), SQLiteValue::real(d.strainSeconds),
                      SQLiteValue::real(d.problemSeconds), SQLiteValue::text(encodeCauses(d.causes).value_or("[]"))});
        // Minutes already stored keep their own apps too.
        std::set<double> kept;
        for (const MinuteRow& m : output.minutes) {
            std::vector<SQLiteValue> values{dateValue(m.minute), SQLiteValue::real(m.covered)};
            for (HistoryMetric metric : allCases<HistoryMetric>) {
                auto it = m.stats.find(metric);
                if (it == m.stats.end()) {
                    values.insert(values.end(), 3, SQLiteValue::null());
                } else {
                    values.push_back(SQLiteValue::real(it->second.avg));
                    values.push_back(SQLiteValue::real(it->second.low));
                    values.push_back(SQLiteValue::real(it->second.high));
                }
            }
            for (Resource r : allCases<Resource>) values.push_back(health(m.worst, r));
            db_->run(minuteInsert(), values);
            if (db_->changes() == 0) kept.insert(m.minute.secondsSince1970);
        }
        for (const MinuteAppRow& a : output.apps) {
            if (kept.contains(a.minute.secondsSince1970)) continue;
            db_->run("INSERT INTO minute_apps (minute, rank, position, app_id, name, bundle_id, value)\n"
                     "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                     {dateValue(a.minute), SQLiteValue::integer(rawValue(a.rank)), SQLiteValue::integer(a.position),
                      SQLiteValue::text(a.appID), SQLiteValue::text(a.name), SQLiteValue::text(a.bundleIdentifier),
                      SQLiteValue::real(a.value)});
        }
        for (const SampleRow& s : output.samples) {
            std::vector<SQLiteValue> values{dateValue(s.time), SQLiteValue::real(s.span)};
            for (HistoryMetric metric : allCases<HistoryMetric>) {
                auto it = s.values.find(metric);
                values.push_back(it == s.values.end() ? SQLiteValue::null() : SQLiteValue::real(it->second));
            }
            for (Resource r : allCases<Resource>) values.push_back(health(s.health, r));
            db_->run(sampleInsert(), values);
        }
    });
}

void HistoryStore::prune(Date now, int retentionDays)
{
    const Retention::Cutoffs cutoffs = Retention::cutoffs(now, retentionDays);
    std::int64_t deleted = 0;
    db_->transaction([&] {
        deleted = 0;
        db_->run("DELETE FROM samples WHERE time < ?", {dateValue(cutoffs.samples)});
        deleted += db_->changes();
        db_->run("DELETE FROM minutes WHERE minute < ?", {dateValue(cutoffs.minutes)});
        deleted += db_->changes();
        db_->run("DELETE FROM minute_apps WHERE minute < ?", {dateValue(cutoffs.minutes)});
        deleted += db_->changes();
    });
    // Every page the prune emptied went through the write-ahead log, which
    // keeps its size afterwards: a year of history left hundreds of MB there.
    // A reader still at work keeps part of it until the next prune; inside a
    // caller's transaction nothing can be checkpointed yet.
    if (deleted > 0 && sqlite3_get_autocommit(db_->handle())) db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void HistoryStore::clearAll()
{
    db_->transaction([&] {
        for (HistoryTable table : allCases<HistoryTable>)
            if (table != HistoryTable::cleans) db_->exec("DELETE FROM " + std::string(rawValue(table)));
    });
}

void HistoryStore::closeDangling(Date at)
{
    db_->transaction([&] {
        db_->run("UPDATE episodes SET \"end\" = ? WHERE \"end\" IS NULL", {dateValue(at)});
        db_->run("UPDATE alerts SET cleared = ? WHERE cleared IS NULL", {dateValue(at)});
    });
}

void HistoryStore::logClean(Date time, const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                            std::int64_t items)
{
    db_->run("INSERT INTO cleans (time, rules, bytes_deleted, bytes_trashed, items) VALUES (?, ?, ?, ?, ?)",
             {dateValue(time), SQLiteValue::text(rules), SQLiteValue::integer(clampedBytes(bytesDeleted)),
              SQLiteValue::integer(clampedBytes(bytesTrashed)), SQLiteValue::integer(items)});
}

void HistoryStore::markAllAlertsRead() { db_->run("UPDATE alerts SET read = 1 WHERE read = 0", {}); }

}  // namespace lumetry
