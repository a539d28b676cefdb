// The process entry. The command-line modes run here before any Qt object
// exists, so they need no display; each mode is one line below. Without a
// mode the desktop application starts.
#include <iostream>

#include "app/entry/Application.h"
#include "app/entry/Entry.h"
#include "app/entry/LaunchRefusal.h"
#include "app/entry/LiveCheck.h"
#include "app/entry/SeedHistory.h"
#include "app/entry/StorageCheck.h"
#include "probe/AppDataFolder.h"
#include "probe/UserDirsFile.h"
#include "store/HistoryFile.h"

int main(int argc, char** argv)
{
    using namespace lumetry;
    // The user's main folders by their real names, for every mode that removes or explains.
    UserDirsFile::useForThisUser(AppDataFolder::userHome());
    EntryModes modes;
    modes.moveDataFolder = [] { AppDataFolder::migrate(AppDataFolder::applicationSupport()); };
    modes.check = [] { LiveCheck::run(); };
    modes.checkStorage = [](const std::vector<std::string>& arguments) {
        return StorageCheckCommand::run(arguments, StorageCheckCommand::systemEnvironment());
    };
    modes.seedHistory = [](const std::string& path) { return SeedHistory::run(path); };
    modes.historyFile = [](const std::string& path) { return HistoryFile::refusal(path); };
    modes.showRefusal = [](const std::vector<std::string>& arguments, const std::string& line, int status) {
        if (LaunchRefusal::showsWindow(arguments)) LaunchRefusal::show(QString::fromStdString(line), status);
    };
    modes.application = [](const std::vector<std::string>& arguments) { return runApplication(arguments); };
    return runEntry({argv, argv + argc}, modes, std::cerr);
}
