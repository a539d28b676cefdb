#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/monitor/MonitorListModel.h"
#include "app/space/CleanerModel.h"
#include "app/space/SpaceText.h"
#include "core/health/AppGrouper.h"
#include "probe/linux/LinuxSystemSource.h"
#include "tests/app/live/SampleApps.h"
#include "tests/probe/FixtureMachine.h"

using namespace lumetry;

namespace {

// The program's index of apps reads sample apps of its own, in the language
// of a German user with the euro modifier.
[[maybe_unused]] const auto* const sampleApps =
    ::testing::AddGlobalTestEnvironment(new lumetry::test::SampleApps("de_DE.UTF-8@euro"));

}  // namespace

// One app, one name: the Monitor names a process by its desktop entry, the
// disk map and the quick clean name the app's folders by its id, and all
// three take the entry's name in the user's language, modifier included.
TEST(AppNamesAcrossScreens, AnEntryIsNamedAlikeOnTheMonitorTheDiskMapAndTheQuickClean)
{
    using namespace std::string_literals;
    test::FixtureMachine m;
    const std::string id = "org.example.Ledger";
    // Installed where the program's index of apps reads.
    const test::SampleApp installed(id, "[Desktop Entry]\nType=Application\nName=Ledger\nName[de]=Kassenbuch\n"
                                        "Name[de@euro]=Euro-Kassenbuch\nExec=ledger\n");
    const std::string& entry = installed.path();
    m.addProcess(300, "ledger", 900);
    m.dir.symlink("/opt/ledger/ledger", "proc/300/exe");
    m.dir.write("proc/300/cmdline", "/opt/ledger/ledger"s + '\0');
    m.dir.write("proc/300/environ", "HOME=/h\0GIO_LAUNCHED_DESKTOP_FILE="s + entry + '\0');
    const std::string expected = "Euro-Kassenbuch";

    // The Monitor: processes read as the application reads them, grouped, listed.
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100, InstalledApps::current());
    std::vector<ProcessUsage> usages;
    for (const ProcessSample& sample : source.processes(std::nullopt)) usages.push_back({.sample = sample});
    Snapshot snapshot;
    snapshot.cpu.coreCount = 2;
    snapshot.apps = AppGrouper::group(usages, {});
    const Verdict verdict;
    const std::vector<MonitorRow> rows =
        MonitorListModel::rows({.snapshot = &snapshot, .verdict = &verdict, .search = ""});
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const MonitorRow& r) {
        return r.kind == MonitorRow::Kind::app && r.app.id == "app:" + id;
    });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->app.name, expected);

    // The disk map: a folder named after the app's id.
    const SizeNode folder{.name = id, .path = m.dir / ("home/.config/" + id), .isDirectory = true};
    EXPECT_EQ(SpaceText::displayName(folder).toStdString(), expected);

    // The quick clean: an item named after the app's id.
    CleanerModel cleaner(m.dir / "home");
    EXPECT_EQ(cleaner.displayName(id), expected);
}
