// Seeds the history file that every history-screen test of a CTest run
// copies (see tests/CMakeLists.txt), so a day of history is written once per
// run instead of once per test. The file appears whole or not at all.
#include "tests/app/history/HistoryScratch.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char** argv)
{
    // An option (a test runner's --gtest_list_tests, say) is no file to write.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        std::cerr << "usage: " << argv[0] << " FILE\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(argv[1]);
    const lumetry::test::TempDir dir;
    const std::string part = dir.file("seeded.sqlite");
    lumetry::test::seedHistoryFile(part, dir.file("real/history.sqlite"));
    std::error_code error;
    // The seeder closes its file at the end of the run: no journal is left beside it.
    if (!fs::is_regular_file(part) || fs::exists(part + "-wal") || fs::file_size(part, error) == 0) {
        std::cerr << "seeding " << part << " failed\n";
        return 1;
    }
    fs::create_directories(target.parent_path(), error);
    const fs::path staged = target.string() + ".part";
    fs::copy_file(part, staged, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(staged, target, error);
    if (error) {
        std::cerr << "couldn't write " << target << ": " << error.message() << '\n';
        return 1;
    }
    return 0;
}
