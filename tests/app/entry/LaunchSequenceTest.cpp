#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry/LaunchSequence.h"
#include "app/live/UserDefaults.h"
#include "app/live/WaitFor.h"

using namespace lumetry;

TEST(LaunchSequence, TheFirstLaunchSetsTheFlagAndLaterOnesFindIt)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.json"));
    EXPECT_TRUE(LaunchSequence::takeFirstLaunch(defaults));
    EXPECT_TRUE(defaults.boolValue(LaunchSequence::hasLaunchedKey, false));
    EXPECT_FALSE(LaunchSequence::takeFirstLaunch(defaults));
    defaults.remove(LaunchSequence::hasLaunchedKey);
    EXPECT_TRUE(LaunchSequence::takeFirstLaunch(defaults));
}

TEST(LaunchSequence, OnlyALaterPlainLaunchWithATrayClosesTheWindow)
{
    struct Row {
        bool first, capture, noTray, closes;
    };
    for (const Row& r : {Row{true, false, false, false}, Row{true, true, false, false}, Row{false, false, false, true},
                         Row{false, true, false, false}, Row{false, false, true, false}}) {
        EXPECT_EQ(LaunchSequence::closesWindow(r.first, r.capture, r.noTray), r.closes)
            << r.first << r.capture << r.noTray;
    }
}

// Asked before the tray is known, a first launch or a capture opens its window;
// asking leaves the flag as it was.
TEST(LaunchSequence, AFirstLaunchOrACaptureOpensTheWindowAndAskingSetsNoFlag)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.json"));
    struct Row {
        bool launchedBefore, capture, opens;
    };
    for (const Row& r :
         {Row{false, false, true}, Row{false, true, true}, Row{true, false, false}, Row{true, true, true}}) {
        if (r.launchedBefore)
            defaults.setValue(LaunchSequence::hasLaunchedKey, true);
        else
            defaults.remove(LaunchSequence::hasLaunchedKey);
        std::vector<std::string> args{"lumetry"};
        if (r.capture) args.insert(args.end(), {"--capture", "/tmp/x"});
        EXPECT_EQ(LaunchSequence::opensWindow(args, defaults), r.opens) << r.launchedBefore << r.capture;
        EXPECT_EQ(defaults.boolValue(LaunchSequence::hasLaunchedKey, false), r.launchedBefore);
    }
}

// A later plain launch never shows (nor builds) the main window; a capture does.
TEST(LaunchSequence, StepsRunInOrderAndOnlyALaunchThatKeepsTheWindowShowsIt)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.json"));
    std::vector<std::string> order;
    LaunchSequence::Steps steps;
    steps.ensureLoginItem = [&] { order.push_back("login"); };
    steps.showMainWindow = [&] { order.push_back("show"); };
    steps.startUpdater = [&] { order.push_back("updater"); };
    steps.scheduleCapture = [&] { order.push_back("capture"); };
    steps.runLaunchChecks = [&] { order.push_back("status"); };
    LaunchSequence::run({"lumetry"}, defaults, steps);
    spin(20);
    EXPECT_EQ(order, (std::vector<std::string>{"login", "show", "updater", "capture", "status"}));
    EXPECT_TRUE(defaults.boolValue(LaunchSequence::hasLaunchedKey, false));

    order.clear();
    LaunchSequence::run({"lumetry"}, defaults, steps);
    spin(20);
    EXPECT_EQ(order, (std::vector<std::string>{"login", "updater", "capture", "status"}));

    order.clear();
    LaunchSequence::run({"lumetry", "--capture", "/tmp/x"}, defaults, steps);
    spin(20);
    EXPECT_EQ(order, (std::vector<std::string>{"login", "show", "updater", "capture", "status"}));
}
