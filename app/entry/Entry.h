#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace lumetry {

// What the executable can do. Every mode but `application` may be left empty:
// a mode left empty does not exist in this build.
struct EntryModes {
    // Moves the data folder to its new name; throws when the move fails.
    std::function<void()> moveDataFolder;
    std::function<void()> check;
    std::function<int(const std::vector<std::string>& arguments)> checkStorage;
    std::function<int(const std::string& path)> seedHistory;
    std::function<int(const std::vector<std::string>& arguments)> application;
    // The line refusing the file of "--history-db PATH", or nothing to open it.
    std::function<std::optional<std::string>(const std::string& path)> historyFile;
    // Shows a line refusing the application's start, already written to
    // `err`, where the user of a desktop launch sees it; empty: `err` alone.
    std::function<void(const std::vector<std::string>& arguments, const std::string& line, int status)> showRefusal;
};

// The process entry: the data-folder step, then the first of "--check",
// "--check-storage" and "--seed-history" present (whole, exact arguments),
// else the application, which "--history-db" must give a path that may be
// opened (exit 2 otherwise, the line shown as showRefusal shows it). Returns
// the exit status. Error lines go to `err`.
int runEntry(const std::vector<std::string>& arguments, const EntryModes& modes, std::ostream& err);

}  // namespace lumetry
