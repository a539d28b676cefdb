#include "app/history/AlertsScreen.h"
#include "app/history/HistoryScreen.h"
#include "app/history/ReportScreen.h"
#include "app/section/HistoryFeed.h"
#include "app/section/HistoryUnavailable.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Sidebar.h"
#include "core/history/AlertNotice.h"
#include "store/HistoryRecorder.h"
#include "tests/app/history/HistoryScratch.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/live/WaitFor.h"

#include <QApplication>
#include <QRegularExpression>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace lumetry {
namespace {

// The sections as the window builds them, on a recorder whose answers come
// back through the Qt event loop as in the application.
class HistorySectionsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("history.sqlite");
    std::shared_ptr<HistoryRecorder> recorder;
    std::unique_ptr<HistoryFeed> feed;

    void open()
    {
        recorder = HistoryRecorder::create(
            path, {.post = [](std::function<void()> f) { QMetaObject::invokeMethod(qApp, f, Qt::QueuedConnection); },
                   .calendar = Calendar::utc(),
                   .now = [] { return Date{test::seededNow}; }});
        feed = std::make_unique<HistoryFeed>(recorder);
        // The opening has been answered once a read comes back.
        bool done = false;
        recorder->read<int>([](HistoryStore&) { return 0; }, [&](HistoryResult<int>) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
};

TEST_F(HistorySectionsTest, OpeningAlertsClearsTheSidebarsCountButKeepsTheVisitsMarks)
{
    std::filesystem::copy_file(test::seededHistory(), path);
    open();
    ASSERT_EQ(feed->unreadAlerts(), 1);
    MainWindow window({.history = feed.get()});
    QWidget* row = window.sidebar()->row(AppSection::alerts);
    EXPECT_EQ(row->accessibleDescription(), "1 unread");

    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSection(AppSection::alerts);
    EXPECT_TRUE(waitFor([&] { return row->accessibleDescription().isEmpty(); }));
    auto* screen = window.findChild<AlertsScreen*>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor([&] { return screen->lineTexts().size() == 2; }));
    EXPECT_TRUE(screen->lineTexts()[1].endsWith("| unread"));
}

// A copy run from the build tree sends no notifications (only the installed
// application does): its Alerts section says the list holds what it recorded.
TEST_F(HistorySectionsTest, AlertsOnACopyThatSendsNoNotificationsSayWhatTheListHolds)
{
    std::filesystem::copy_file(test::seededHistory(), path);
    open();
    MainWindow window({.history = feed.get()});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSection(AppSection::alerts);
    auto* screen = window.findChild<AlertsScreen*>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitFor([&] { return screen->lineTexts().size() == 2; }));
    QStringList drawn;
    for (const test::DrawnText& t : test::drawnTexts(screen)) drawn << t.text;
    EXPECT_TRUE(drawn.contains("Every alert Lumetry has recorded. This copy doesn't send notifications: only the "
                               "installed application does."))
        << drawn.join(" | ").toStdString();
    EXPECT_FALSE(drawn.contains("Every notification Lumetry has sent"));
}

// After a visit, new alerts that come while Alerts is not on screen (another
// section, or the window closed) keep the sidebar's count until the next visit.
TEST_F(HistorySectionsTest, NewAlertsStayUnreadUntilAlertsIsOnScreenAgain)
{
    open();
    double t = test::seededNow;
    const auto tick = [&](bool alert) {
        t += 5;
        std::vector<AlertNotice> sent;
        if (alert) sent.push_back({.resource = Resource::memory, .message = "Memory is full"});
        recorder->record(Snapshot{.timestamp = Date{t}, .interval = 5},
                         {{Resource::memory, alert ? Health::problem : Health::ok}}, {}, sent);
    };
    tick(false);
    MainWindow window({.history = feed.get()});
    QWidget* row = window.sidebar()->row(AppSection::alerts);
    const auto unread = [&] { return row->accessibleDescription(); };
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSection(AppSection::alerts);
    spin(50);
    window.setSection(AppSection::monitor);

    tick(true);
    ASSERT_TRUE(waitFor([&] { return feed->unreadAlerts() >= 1; }));
    spin(200);
    EXPECT_EQ(unread(), QString("%1 unread").arg(feed->unreadAlerts())) << "marked read on another section";
    window.setSection(AppSection::alerts);
    EXPECT_TRUE(waitFor([&] { return unread().isEmpty(); }));

    window.hide();
    tick(true);
    ASSERT_TRUE(waitFor([&] { return feed->unreadAlerts() >= 1; }));
    spin(200);
    EXPECT_EQ(unread(), QString("%1 unread").arg(feed->unreadAlerts())) << "marked read with the window closed";
    window.show();
    EXPECT_TRUE(waitFor([&] { return unread().isEmpty(); }));
}

TEST_F(HistorySectionsTest, ADamagedFileShowsTheFailureInEverySectionAndIsLeftAsItWas)
{
    std::ofstream(path, std::ios::binary) << std::string(2048, '\x7f');
    open();
    ASSERT_TRUE(feed->failure());
    MainWindow window({.history = feed.get()});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.setSection(AppSection::history);
    auto* history = window.findChild<HistoryScreen*>();
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->showsFailure());
    window.setSection(AppSection::alerts);
    auto* alerts = window.findChild<AlertsScreen*>();
    ASSERT_TRUE(alerts);
    EXPECT_EQ(alerts->state(), AlertsScreen::State::failure);
    window.setSection(AppSection::report);
    auto* report = window.findChild<ReportScreen*>();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->state(), ReportText::State::failure);
    spin(100);
    // History was closed at its first failure; the file was never written.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == std::string(2048, '\x7f'));
}

// What closed history is said beneath the words every failure shows: a file
// that is no history, a log beside it that is a pipe another user left.
TEST_F(HistorySectionsTest, TheHistoryScreenSaysWhatClosedHistoryBeneathItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* cause;  // in the recorder's text
    };
    const Case cases[] = {
        {"a damaged file",
         [](const std::string& file) { std::ofstream(file, std::ios::binary) << std::string(2048, '\x7f'); },
         "file is not a database"},
        {"a pipe for its log", [](const std::string& file) { ASSERT_EQ(::mkfifo((file + "-wal").c_str(), 0600), 0); },
         "-wal, can't be used (it is not a plain file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        c.make(path);
        open();
        ASSERT_TRUE(feed->failure());
        const QString failure = *feed->failure();
        EXPECT_TRUE(failure.contains(c.cause)) << failure.toStdString();
        MainWindow window({.history = feed.get()});
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        window.setSection(AppSection::history);
        auto* screen = window.findChild<HistoryScreen*>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->showsFailure());
        // In order, whatever the lines were broken at (a space, a hyphen, a
        // zero-width space inside a long path).
        const auto unbroken = [](QString text) {
            static const QRegularExpression breaks(QStringLiteral("[\\s\\x{200B}]"));
            return text.remove(breaks);
        };
        QString drawn;
        for (const test::DrawnText& t : test::drawnTexts(screen)) drawn += t.text;
        const QString title = HistoryUnavailable::title;
        const QString message = HistoryUnavailable::message;
        EXPECT_TRUE(unbroken(drawn).contains(unbroken(title + message + failure))) << drawn.toStdString();
        feed.reset();
        recorder.reset();
    }
}

// History's side panel shows only while history is open: a history that
// failed before the window was made has none, and one that fails while the
// window is open takes it away. The screen keeps the size class of its
// width beside a docked panel.
TEST_F(HistorySectionsTest, AFailedHistoryHasNoSidePanel)
{
    // Answers wait here until the test runs them; it outlives the recorder.
    test::MainQueue main;
    HistoryFeed never(nullptr);
    MainWindow closed({.history = &never});
    closed.setAttribute(Qt::WA_DontShowOnScreen);
    closed.show();
    closed.setSection(AppSection::history);
    EXPECT_FALSE(closed.currentInspector()) << "history never opened";

    // A file that fails at its opening, whose answer waits for the test.
    std::ofstream(path, std::ios::binary) << std::string(2048, '\x7f');
    recorder = HistoryRecorder::create(path, {.post = [&](std::function<void()> f) { main.post(std::move(f)); },
                                              .calendar = Calendar::utc(),
                                              .now = [] { return Date{test::seededNow}; }});
    feed = std::make_unique<HistoryFeed>(recorder);
    ASSERT_FALSE(feed->failure());
    for (const int width : {1180, 1280}) {
        SCOPED_TRACE(width);
        MainWindow window({.history = feed.get()});
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(width, 726);
        window.show();
        window.setSection(AppSection::history);
        const ShellLayout docked = window.shellLayout();
        ASSERT_TRUE(docked.docked);
        if (!feed->failure()) {
            ASSERT_TRUE(window.currentInspector()) << "open until it fails";
            ASSERT_TRUE(main.runOne());  // the opening's answer: the file is no history
        }
        ASSERT_TRUE(feed->failure());
        EXPECT_FALSE(window.currentInspector());
        EXPECT_EQ(window.shellLayout(), docked);
        EXPECT_EQ(window.currentScreen()->width(), width - int(docked.sidebarWidth));
        window.setSection(AppSection::monitor);
        window.setSection(AppSection::history);
        EXPECT_FALSE(window.currentInspector());
    }
    feed.reset();
    recorder.reset();
}

}  // namespace
}  // namespace lumetry
