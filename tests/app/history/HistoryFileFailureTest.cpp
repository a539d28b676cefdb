/*
 * Checks that a history file which can't be used is reported and left untouched. Each parameter
 * writes one such file and names the failure text it must cause. The test writes the file, notes
 * its bytes, starts the recorder on it and then lets all three screen models try to read. At the
 * end the bytes must be the same and no SQLite side files may exist.
 */
#include "app/history/AlertsModel.h"
#include "app/history/HistoryModel.h"
#include "app/history/ReportModel.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/history/HistoryScratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lumetry {
namespace {

// A history file this build cannot use closes history for the run: the
// screens learn the recorder's text, their reads fail quietly, and the file
// is left exactly as it was.
struct BadFile {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string failure;
};

// GoogleTest finds this by its name and prints the case name in place of the struct's raw bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class HistoryFileFailureTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(HistoryFileFailureTest, ScreensGetTheTextAndTheFileIsLeftAlone)
{
    test::ScratchHistory history(false);
    // The file has to be in place before start, which opens whatever lies at the path.
    GetParam().make(history.path);
    const std::string before = history.bytes(history.path);
    history.start();
    // An assertion that ends the test here, because the next line dereferences the failure.
    ASSERT_TRUE(history.recorder->failure());
    EXPECT_EQ(*history.recorder->failure(), GetParam().failure);

    HistoryModel historyModel(history.recorder, [&] { return Date{history.clock}; });
    AlertsModel alerts(history.recorder);
    ReportModel report(history.recorder, Calendar::utc(), [&] { return Date{history.clock}; });
    historyModel.reload();
    historyModel.select(Date{test::seededNow - 60});
    alerts.open(true);
    report.reload();
    history.settle();

    // The failed read leaves the phase at reading, while the app list below counts as read and is
    // empty.
    EXPECT_EQ(historyModel.phase(), HistoryModel::Phase::reading);
    EXPECT_TRUE(historyModel.appsRead());
    EXPECT_TRUE(historyModel.apps().empty());
    EXPECT_FALSE(alerts.loaded());
    EXPECT_FALSE(report.loaded());

    history.recorder.reset();
    // Compared whole, never printed: the file is binary.
    EXPECT_TRUE(history.bytes(history.path) == before);
    // SQLite puts its log, shared memory and rollback journal beside the database under these
    // endings, so one of them would show that the file had been worked on.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(std::filesystem::exists(history.path + suffix)) << suffix;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HistoryFileFailureTest,
    ::testing::Values(BadFile{"damaged",
                              [](const std::string& path) {
                                  // A SQLite file begins with a fixed header text; a run of x in
                                  // its place gives error 26.
                                  std::ofstream(path, std::ios::binary)
                                      << std::string(4096, 'x') << "not a history file";
                              },
                              "SQLite error 26: file is not a database"},
                      BadFile{"newer",
                              [](const std::string& path) {
                                  // A real database, so it opens and is turned down for its
                                  // version: the 7 set here is the 7 in the failure text. Journal
                                  // mode DELETE keeps this setup from leaving the -wal and -shm
                                  // files that the test looks for.
                                  auto db = SQLiteDatabase::open(path);
                                  db->exec(
                                      "PRAGMA journal_mode = DELETE; CREATE TABLE future (x); PRAGMA user_version = 7");
                              },
                              "History was written by a newer Lumetry (version 7)"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumetry
