#include "app/entry/Entry.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace lumetry {

namespace {

using Arguments = std::vector<std::string>;

Arguments::const_iterator firstOf(const Arguments& args, const char* flag)
{
    return std::find(args.begin(), args.end(), flag);
}

}  // namespace

int runEntry(const Arguments& args, const EntryModes& modes, std::ostream& err)
{
    if (modes.moveDataFolder) {
        try {
            modes.moveDataFolder();
        } catch (const std::exception& e) {
            err << "Couldn't move the data folder to its new name: " << e.what() << '\n';
        }
    }

    if (modes.check && firstOf(args, "--check") != args.end()) {
        modes.check();
        return 0;
    }
    if (auto at = firstOf(args, "--check-storage"); modes.checkStorage && at != args.end())
        return modes.checkStorage(Arguments(at + 1, args.end()));
    if (auto at = firstOf(args, "--seed-history"); modes.seedHistory && at != args.end()) {
        if (at + 1 == args.end()) {
            err << "--seed-history needs a path\n";
            return 2;
        }
        return modes.seedHistory(*(at + 1));
    }
    if (auto at = firstOf(args, "--history-db"); at != args.end()) {
        // The application's start refused: said where its user looks too.
        const auto refuse = [&](const std::string& line) {
            err << line << std::endl;
            if (modes.showRefusal) modes.showRefusal(args, line, 2);
            return 2;
        };
        // Without a path the file would be "/history.sqlite", and an empty
        // one would start with history closed; another program's database is
        // never migrated into ours.
        if (at + 1 == args.end() || (at + 1)->empty()) return refuse("--history-db needs a path");
        if (modes.historyFile) {
            if (const std::optional<std::string> refused = modes.historyFile(*(at + 1))) return refuse(*refused);
        }
    }
    return modes.application(args);
}

}  // namespace lumetry
