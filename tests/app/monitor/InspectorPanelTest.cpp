#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "ChildProcess.h"
#include "SearchHidingAPick.h"
#include "app/kit/EmptyState.h"
#include "app/live/LiveModel.h"
#include "app/live/ManualClock.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/InspectorPanel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorText.h"
#include "app/section/ShellState.h"
#include "probe/linux/ProcessHandle.h"

using namespace lumetry;

namespace {

QStringList texts(const QWidget& w)
{
    QStringList all;
    for (const QLabel* l : w.findChildren<QLabel*>()) all << l->text();
    return all;
}

// The sample's apps with process ids of their own, so that they may be quit.
std::vector<Snapshot> quittableReadings()
{
    std::vector<Snapshot> readings = MonitorFixture::snapshots(Date{1'800'000'000.0});
    for (Snapshot& s : readings) {
        for (AppUsage& a : s.apps) {
            a.pids = {999'999};
            a.pidStarts = {1};
        }
    }
    return readings;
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
    const auto live = std::make_unique<LiveModel>(quittableReadings());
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

// The details follow the list: a search that hides the picked app takes its
// details and its quit buttons away, so no quit can be asked for an app the
// list no longer shows; a search that lists it again brings the pick back.
TEST(InspectorPanelTest, ASearchThatHidesThePickedAppTakesItsDetailsAndButtonsAway)
{
    const auto live = std::make_unique<LiveModel>(quittableReadings());
    ShellState shell;
    std::vector<AppQuitter::Confirmation> asked;
    AppQuitter quitter{AppQuitter::Options{.confirm = [&](const AppQuitter::Confirmation& c) {
        asked.push_back(c);
        return false;
    }}};
    InspectorPanel panel(*live, shell, quitter);
    const auto settle = test::settleReplacedContent;
    const auto hiding = test::searchHidingAPick(live->snapshot()->apps, true);
    ASSERT_TRUE(hiding);
    const AppUsage& app = hiding->picked;
    const QString& search = hiding->search;
    shell.setSelectedAppID(app.id);
    settle();
    ASSERT_TRUE(texts(panel).contains(QString::fromStdString(app.name)));
    QPointer<QAbstractButton> quit = panel.findChild<QAbstractButton*>("quit");
    QPointer<QAbstractButton> force = panel.findChild<QAbstractButton*>("forceQuit");
    ASSERT_TRUE(quit && force);

    // A search that still lists it keeps it.
    shell.setSearchText(QString::fromStdString(app.name).left(3).toLower() + "  ");
    settle();
    EXPECT_TRUE(texts(panel).contains(QString::fromStdString(app.name)));
    EXPECT_TRUE(panel.findChild<QAbstractButton*>("forceQuit"));

    shell.setSearchText(search);
    settle();
    EXPECT_FALSE(texts(panel).contains(QString::fromStdString(app.name)));
    EXPECT_FALSE(panel.findChild<QAbstractButton*>("quit"));
    EXPECT_FALSE(panel.findChild<QAbstractButton*>("forceQuit"));
    const auto* state = panel.findChild<EmptyState*>();
    EXPECT_EQ(state ? state->title().toStdString() : "no empty state", "Pick an app");
    // The buttons it had are gone: nothing sends a quit for it.
    EXPECT_FALSE(quit);
    EXPECT_FALSE(force);
    for (QAbstractButton* button : {quit.data(), force.data()}) {
        if (button) button->click();
    }
    EXPECT_TRUE(asked.empty()) << asked.front().title;
    // A new reading doesn't bring it back while the search hides it.
    emit live->snapshotChanged();
    settle();
    EXPECT_FALSE(panel.findChild<QAbstractButton*>("forceQuit"));
    EXPECT_EQ(shell.selectedAppID(), app.id) << "the pick itself is kept";

    shell.setSearchText("");
    settle();
    EXPECT_TRUE(texts(panel).contains(QString::fromStdString(app.name)));
    ASSERT_TRUE(panel.findChild<QAbstractButton*>("forceQuit"));
    panel.findChild<QAbstractButton*>("forceQuit")->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Force quit " + app.name + "?");
}

// A long program name without spaces breaks where it must, in the heading
// and in what helps: nothing of the panel sticks out past its width, the
// buttons and the folder included, and every character of the name is shown.
TEST(InspectorPanelTest, ALongNameWithoutSpacesStaysInsideThePanel)
{
    const std::string name = "a_really_long_application_name_for_testing";
    std::vector<Snapshot> readings = quittableReadings();
    for (Snapshot& s : readings)
        for (AppUsage& a : s.apps)
            if (a.category != AppCategory::system) a.name = name;
    const auto live = std::make_unique<LiveModel>(readings);
    ShellState shell;
    AppQuitter quitter;
    InspectorPanel panel(*live, shell, quitter);
    panel.resize(InspectorPanel::width, 700);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    spin(10);
    const std::optional<AppUsage> app = live->snapshot()->app(
        *MonitorText::effectiveSelection(live->snapshot(), live->verdict(), shell.selectedAppID()));
    ASSERT_TRUE(app);
    ASSERT_EQ(app->name, name);
    // The panel's own width: its constant hides QWidget's.
    const int right = static_cast<const QWidget&>(panel).width() - 1;
    ASSERT_EQ(right, InspectorPanel::width - 1);
    int shownWithName = 0;
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        const QRect at(label->mapTo(&panel, QPoint(0, 0)), label->size());
        EXPECT_LE(at.right(), right) << label->text().toStdString();
        const QString text = QString(label->text()).remove(QChar(0x200B));
        if (!text.contains(QString::fromStdString(name))) continue;
        ++shownWithName;
        // Whole, on as many lines as it takes.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << text.toStdString();
    }
    EXPECT_GE(shownWithName, 2) << "the heading and what helps";
    for (const char* button : {"quit", "forceQuit"}) {
        const QWidget* w = panel.findChild<QWidget*>(button);
        ASSERT_TRUE(w);
        EXPECT_LE(w->mapTo(&panel, QPoint(w->width() - 1, 0)).x(), right) << button;
    }
}

// The content is built again when the app or its shape changes (a reading
// names another lead app while none is picked): the keyboard stays on the
// button it was on instead of jumping to the next control of the window.
TEST(InspectorPanelTest, TheKeyboardStaysOnItsButtonWhenTheContentIsBuiltAgain)
{
    const auto live = std::make_unique<LiveModel>(quittableReadings());
    ShellState shell;
    AppQuitter quitter;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit before;  // controls beside the panel, as the window has
    layout->addWidget(&before);
    auto* panel = new InspectorPanel(*live, shell, quitter);
    layout->addWidget(panel);
    QLineEdit after;
    layout->addWidget(&after);
    window.resize(300, 700);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::setActiveWindow(&window);
    spin(10);

    for (const char* name : {"forceQuit", "quit"}) {
        SCOPED_TRACE(name);
        auto* button = panel->findChild<QWidget*>(name);
        ASSERT_TRUE(button);
        button->setFocus(Qt::TabFocusReason);
        const std::string shown =
            *MonitorText::effectiveSelection(live->snapshot(), live->verdict(), shell.selectedAppID());
        const auto other =
            std::find_if(live->snapshot()->apps.begin(), live->snapshot()->apps.end(),
                         [&](const AppUsage& a) { return a.id != shown && a.category != AppCategory::system; });
        ASSERT_NE(other, live->snapshot()->apps.end());
        shell.setSelectedAppID(other->id);
        spin(10);  // the former content goes on the next turn
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(panel->isAncestorOf(focused));
        EXPECT_EQ(focused->objectName(), name);
        EXPECT_NE(focused, button);
    }
}

// When only figures change the panel keeps its buttons from the last rebuild;
// a process that joined the app since must be quit all the same, and success
// is claimed only once it has ended too.
TEST(InspectorPanelTest, QuitReachesProcessesThatJoinedTheAppSinceThePanelWasBuilt)
{
    ChildProcess first({"/bin/sleep", "60"});
    ChildProcess joined({"/bin/sleep", "60"});
    const auto sampleOf = [](const ChildProcess& c) {
        const auto seen = ProcessHandle::look(c.pid());
        return ProcessSample{.pid = c.pid(),
                             .name = "hog",
                             .path = "/opt/hog/bin/hog",
                             .footprintBytes = 1ull << 30,
                             .startTime = Date{1'700'000'000.0},
                             .started = seen ? seen->identity.startTicks : 0};
    };
    std::mutex guard;
    std::vector<ProcessSample> running{sampleOf(first)};
    double now = 1'800'000'000.0;
    auto clock = std::make_shared<test::ManualClock>();
    LiveModel::Services services;
    services.read = [&] {
        SystemSample s(Date{now += 2});
        s.physicalMemoryBytes = 16ull << 30;
        s.pageSize = 4096;
        s.coreCount = 8;
        const std::lock_guard lock(guard);
        s.processes = running;
        return s;
    };
    services.notify = [](const std::string&, const std::string&) {};
    services.historyFailed = [] { return false; };
    services.record = [](const Snapshot&, const DisplayedHealth&, const Leads&, const std::vector<AlertNotice>&) {};
    services.clock = clock;
    LiveModel live(std::move(services));
    const auto processes = [&] {
        const std::optional<AppUsage> hog = live.snapshot() ? live.snapshot()->app("proc:hog") : std::nullopt;
        return hog ? hog->processCount : 0;
    };
    ASSERT_TRUE(waitFor([&] { return !live.reading(); }, 10000));
    ASSERT_TRUE(clock->runFirstPending());
    ASSERT_TRUE(waitFor([&] { return processes() == 1; }, 10000));

    ShellState shell;
    shell.setSelectedAppID("proc:hog");
    AppQuitter quitter{
        AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return true; }, .watchIntervalMs = 10}};
    InspectorPanel panel(live, shell, quitter);
    ASSERT_TRUE(texts(panel).contains("hog"));

    {
        const std::lock_guard lock(guard);
        running.push_back(sampleOf(joined));
    }
    ASSERT_TRUE(waitFor([&] { return !live.reading(); }, 10000));
    ASSERT_TRUE(clock->beat());
    ASSERT_TRUE(waitFor([&] { return processes() == 2; }, 10000));
    spin(20);  // the panel takes the new figures

    auto* force = panel.findChild<QAbstractButton*>("forceQuit");
    ASSERT_TRUE(force);
    force->click();
    ASSERT_TRUE(waitFor([&] { return quitter.result().has_value() && quitter.working().empty(); }, 20000));
    EXPECT_FALSE(first.running());
    EXPECT_FALSE(joined.running());
    EXPECT_EQ(quitter.result()->message, "Quit hog, freeing about 2.0 GB.");
}
