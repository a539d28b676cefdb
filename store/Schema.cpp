/*
 * Derives the history tables' column names from the metric and resource enums and puts them into
 * the CREATE statements. The small helpers build and join name lists; the public functions combine
 * them, the wider lists drawing on the narrower ones. Since the names follow the enums' case
 * order, adding, renaming or moving a case changes the columns of newly created tables, while a
 * table that already exists keeps its own.
 */
#include "store/Schema.h"

#include "core/health/Resource.h"
#include "core/history/HistoryMetric.h"

namespace lumetry::Schema {

namespace {

// Puts the suffix on each name and a comma between them: "a" and "b" with " REAL" give "a REAL, b
// REAL".
std::string joined(const std::vector<std::string>& parts, const std::string& suffix)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += ", ";
        out += part + suffix;
    }
    return out;
}

std::vector<std::string> resourceColumns(const std::string& prefix)
{
    std::vector<std::string> out;
    for (Resource r : allCases<Resource>) out.push_back(prefix + std::string(rawValue(r)));
    return out;
}

// `head` is taken by value, so the result grows in the function's own copy; `a` comes before `b`.
std::vector<std::string> concat(std::vector<std::string> head, const std::vector<std::string>& a,
                                const std::vector<std::string>& b)
{
    head.insert(head.end(), a.begin(), a.end());
    head.insert(head.end(), b.begin(), b.end());
    return head;
}

}  // namespace

const std::vector<std::string>& metricColumns()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ lets one thread build it while others wait.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> out;
        for (HistoryMetric m : allCases<HistoryMetric>) out.emplace_back(rawValue(m));
        return out;
    }();
    return columns;
}

const std::vector<std::string>& sampleHealthColumns()
{
    static const std::vector<std::string> columns = resourceColumns("h_");
    return columns;
}

const std::vector<std::string>& minuteStatColumns()
{
    // A metric's three columns stay together, so metric i, counted from 0, starts at 3 * i: the
    // second metric's "_low" is at 3 + 1 = 4.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> out;
        for (const std::string& metric : metricColumns())
            for (const char* suffix : {"_avg", "_low", "_high"}) out.push_back(metric + suffix);
        return out;
    }();
    return columns;
}

const std::vector<std::string>& minuteWorstColumns()
{
    static const std::vector<std::string> columns = resourceColumns("w_");
    return columns;
}

const std::vector<std::string>& sampleColumns()
{
    // Two leading columns and 13 metrics put the first health column at index 15.
    static const std::vector<std::string> columns = concat({"time", "span"}, metricColumns(), sampleHealthColumns());
    return columns;
}

const std::vector<std::string>& minuteColumns()
{
    // The order here is also the table's column order; the first "w_" column is at 2 + 39 = 41.
    static const std::vector<std::string> columns =
        concat({"minute", "covered"}, minuteStatColumns(), minuteWorstColumns());
    return columns;
}

const std::vector<std::string>& createStatements()
{
    // A table has to come before the index on it. Nothing says IF NOT EXISTS, so running these on
    // a database that has the tables fails. Metric and health columns may be NULL, and "end" is
    // quoted because END is an SQL keyword.
    static const std::vector<std::string> statements = {
        "CREATE TABLE samples (time REAL PRIMARY KEY, span REAL NOT NULL, " + joined(metricColumns(), " REAL") + ", " +
            joined(sampleHealthColumns(), " INTEGER") + ")",
        "CREATE TABLE minutes (minute REAL PRIMARY KEY, covered REAL NOT NULL, " +
            joined(minuteStatColumns(), " REAL") + ", " + joined(minuteWorstColumns(), " INTEGER") + ")",
        "CREATE TABLE minute_apps (minute REAL NOT NULL, rank INTEGER NOT NULL, position INTEGER NOT NULL,\n"
        "    app_id TEXT NOT NULL, name TEXT NOT NULL, bundle_id TEXT, value REAL NOT NULL,\n"
        "    PRIMARY KEY (minute, rank, position))",
        "CREATE TABLE days (day TEXT NOT NULL, resource TEXT NOT NULL, strain_s REAL NOT NULL,\n"
        "    problem_s REAL NOT NULL, causes TEXT NOT NULL, PRIMARY KEY (day, resource))",
        "CREATE TABLE episodes (resource TEXT NOT NULL, start REAL NOT NULL, \"end\" REAL, peak REAL NOT NULL,\n"
        "    peak_text TEXT NOT NULL, top_app TEXT, top_value TEXT, PRIMARY KEY (resource, start))",
        "CREATE INDEX episodes_start ON episodes (start)",
        "CREATE TABLE alerts (id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, started REAL NOT NULL,\n"
        "    resource TEXT NOT NULL, message TEXT NOT NULL, cause TEXT, cleared REAL, read INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX alerts_time ON alerts (time)",
        "CREATE TABLE cleans (id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, rules TEXT NOT NULL,\n"
        "    bytes_deleted INTEGER NOT NULL, bytes_trashed INTEGER NOT NULL, items INTEGER NOT NULL)",
    };
    return statements;
}

}  // namespace lumetry::Schema
