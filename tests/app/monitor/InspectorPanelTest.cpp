#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include "app/kit/EmptyState.h"
#include "app/live/LiveModel.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/InspectorPanel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/shell/ShellState.h"

using namespace lumetry;

namespace {

QStringList texts(const QWidget& w)
{
    QStringList all;
    for (const QLabel* l : w.findChildren<QLabel*>()) all << l->text();
    return all;
}

}  // namespace

TEST(InspectorPanelTest, PickAnAppWithoutReadings)
{
    LiveModel empty(std::vector<Snapshot>{});
    ShellState shell;
    AppQuitter quitter;
    InspectorPanel panel(empty, shell, quitter);
    const auto* state = panel.findChild<EmptyState*>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->title(), "Pick an app");
}

TEST(InspectorPanelTest, ExplainsTheSelectedAppAndAsksTheQuitter)
{
    // The sample's apps with process ids of their own, so that they may be quit.
    std::vector<Snapshot> readings = MonitorFixture::snapshots(Date{1'800'000'000.0});
    for (Snapshot& s : readings) {
        for (AppUsage& a : s.apps) a.pids = {999'999};
    }
    const auto live = std::make_unique<LiveModel>(readings);
    ShellState shell;
    std::vector<AppQuitter::Confirmation> asked;
    AppQuitter quitter{AppQuitter::Options{.confirm = [&](const AppQuitter::Confirmation& c) {
        asked.push_back(c);
        return false;
    }}};
    InspectorPanel panel(*live, shell, quitter);
    const std::string lead = live->verdict()->lead()->contributors.front().appID;
    const AppUsage app = *live->snapshot()->app(lead);
    QStringList all = texts(panel);
    EXPECT_TRUE(all.contains(QString::fromStdString(app.name)));
    EXPECT_TRUE(all.contains("MEMORY"));
    EXPECT_TRUE(all.contains("WHAT HELPS"));
    auto* force = panel.findChild<QAbstractButton*>("forceQuit");
    ASSERT_TRUE(force);
    force->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Force quit " + app.name + "?");

    // A system app: the sentence in place of the buttons.
    for (const AppUsage& a : live->snapshot()->apps) {
        if (a.category != AppCategory::system) continue;
        shell.setSelectedAppID(a.id);
        spin(10);  // the former content goes on the next turn
        EXPECT_FALSE(panel.findChild<QAbstractButton*>("quit"));
        EXPECT_TRUE(texts(panel).contains(QString::fromStdString(
            a.name + " is part of the system. Quitting it can log you out or it starts again straight away.")));
        break;
    }
}
