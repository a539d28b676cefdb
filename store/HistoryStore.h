#pragma once

#include "core/base/Date.h"
#include "core/history/AlertRow.h"
#include "core/history/DayRow.h"
#include "core/history/EpisodeRow.h"
#include "core/history/HistoryPoint.h"
#include "core/history/HistoryRange.h"
#include "core/history/MinuteAppRow.h"
#include "core/history/MinuteRow.h"
#include "core/history/RollupOutput.h"
#include "core/history/SampleRow.h"
#include "store/BusyWait.h"
#include "store/HistoryTable.h"
#include "store/SQLiteDatabase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetry {

// The history database: opens and migrates it, writes rollup output, prunes, clears,
// logs clean-ups and answers queries. Used from one thread at a time.
// Every operation may throw SQLiteError.
class HistoryStore {
public:
    static constexpr std::int64_t schemaVersion = 1;

    // Creates the parent folder, opens the file and brings its schema to version 1.
    // Throws std::filesystem::filesystem_error, SQLiteError or HistoryStoreError.
    // Its connections wait for a file another program holds as `busyWait`
    // says, or the plain busy timeout without one.
    explicit HistoryStore(std::string path, std::shared_ptr<BusyWait> busyWait = nullptr);

    const std::string& path() const { return path_; }

    // Writes (historyStoreWrites.cpp)
    void write(const RollupOutput& output);
    void prune(Date now, int retentionDays);
    void clearAll();
    void closeDangling(Date at);
    void logClean(Date time, const std::string& rules, std::uint64_t bytesDeleted, std::uint64_t bytesTrashed,
                  std::int64_t items);
    void markAllAlertsRead();

    // Queries (HistoryStoreQueries.cpp). Damaged stored values drop the row or key.
    std::vector<SampleRow> samples(Date from, Date to);
    std::vector<MinuteRow> minutes(Date from, Date to);
    // Week and month are read in parts on threads of their own, all parts from
    // one committed state; the rows and their order are those of one query.
    std::vector<HistoryPoint> points(HistoryRange range, Date end);
    std::vector<MinuteAppRow> topApps(Date at);
    std::vector<EpisodeRow> episodes(Date from, Date to);
    std::vector<DayRow> days(const std::string& from, const std::string& through);
    std::vector<AlertRow> alerts(std::int64_t limit);
    std::int64_t unreadAlertCount();
    std::optional<Date> lastSampleTime();
    std::int64_t rowCount(HistoryTable table);

    SQLiteDatabase& database() { return *db_; }
    // How many parts side by side a week or a month is read in (1: at once);
    // by default one per usable core, at most four. For tests.
    void setLongRangeParts(std::size_t parts) { longRangeParts_ = parts; }

private:
    void refuseNewerVersion();
    void migrate();
    std::int64_t integer(const std::string& sql);
    std::vector<HistoryPoint> minutePoints(Date from, Date to);
    std::optional<std::vector<HistoryPoint>> minutePointsInParts(Date from, Date to, std::size_t parts);

    std::string path_;
    std::shared_ptr<BusyWait> busyWait_;
    std::shared_ptr<SQLiteDatabase> db_;
    // Read-only connections that read parts of a long minute range side by side,
    // opened on first need. Declared after db_ so they close first and the main
    // connection, closing last, can tidy up the write-ahead log.
    std::vector<std::shared_ptr<SQLiteDatabase>> readers_;
    std::optional<std::size_t> longRangeParts_;
    bool partsFailed_ = false;  // a reader failed: long ranges are read at once
};

}  // namespace lumetry
