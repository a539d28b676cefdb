/*
 * Drives the shell's widgets with synthetic mouse and key events, then checks their state,
 * geometry and grabbed pixels. The window tests build a `MainWindow` on a `LiveModel`, a
 * `ShellState` or both; the state carries the search text, the picked app and whether the
 * inspector is open, so a test can change it there and watch the widgets follow. Pixel checks need
 * posted layout work delivered before the grab, and focus checks need a shown, active window. The
 * theme's scheme is shared by the whole process, so a test that switches it puts it back.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/kit/CapsuleToggle.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/FocusRing.h"
#include "app/kit/GhostButton.h"
#include "app/kit/GlyphButton.h"
#include "app/kit/LinkButton.h"
#include "app/kit/SecondaryCompactButton.h"
#include "app/kit/ShellSized.h"
#include "app/kit/StatusDot.h"
#include "app/kit/StatusPill.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/live/ManualClock.h"
#include "app/live/WaitFor.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorListView.h"
#include "app/monitor/MonitorScreen.h"
#include "app/monitor/MonitorText.h"
#include "app/monitor/SearchHidingAPick.h"
#include "app/section/ShellState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarLabel.h"
#include "app/shell/Sidebar.h"
#include "app/shell/ToggleSwitch.h"
#include "app/shell/TopBar.h"
#include "app/shell/TrayIcon.h"
#include "support/ColorContrast.h"
#include "tests/app/kit/KeyboardWalk.h"

#include <QSystemTrayIcon>

using namespace lumetry;
using namespace lumetry::test;

TEST(Sidebar, UnreadCountReadsAsDigitsUpTo99AndTheTrueCountForAccessibility)
{
    // An empty `text` means that no count is drawn, which holds for zero and for a negative count
    // alike. The cut falls between 99, shown as it is, and 100, shown as "99+".
    struct Row {
        long long unread;
        std::optional<QString> text;
    };
    for (const Row& r :
         {Row{-1, std::nullopt}, Row{0, std::nullopt}, Row{1, "1"}, Row{99, "99"}, Row{100, "99+"}, Row{250, "99+"}}) {
        EXPECT_EQ(Sidebar::unreadText(r.unread), r.text) << r.unread;
    }
    Sidebar sidebar;
    sidebar.setUnread(250);
    // The row would draw "99+" for 250, but its accessible description keeps the exact number. A
    // row without unread items has an empty description rather than "0 unread".
    EXPECT_EQ(sidebar.row(AppSection::alerts)->accessibleDescription(), "250 unread");
    EXPECT_EQ(sidebar.row(AppSection::monitor)->accessibleDescription(), "");
    for (ShellSize s : allCases<ShellSize>) {
        sidebar.setSize(s);
        // Each step in size class adds 20: raw values 0, 1 and 2 give 180, 200 and 220, the same
        // sidebar widths that `ShellLayout` computes.
        EXPECT_EQ(sidebar.width(), 180 + 20 * rawValue(s));
    }
}

TEST(Sidebar, ClickingAnywhereInARowSelectsExactlyThatSection)
{
    Sidebar sidebar;
    sidebar.resize(200, 700);
    // The sidebar is laid out and counts as visible without a window appearing on the screen. The
    // row needs its real size before the click position is worked out from it.
    sidebar.setAttribute(Qt::WA_DontShowOnScreen);
    sidebar.show();
    std::optional<AppSection> chosen;
    QObject::connect(&sidebar, &Sidebar::sectionChosen, [&](AppSection s) { chosen = s; });
    QWidget* settings = sidebar.row(AppSection::settings);
    // Far right of the row, past the title.
    const QPointF at(settings->width() - 4, settings->height() / 2);
    // A click is a press followed by a release on the same widget. On the release the set of
    // buttons still held is empty, as Qt reports it for a real mouse, while the button that caused
    // the event remains the left one.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, settings->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(settings, &click);
    }
    EXPECT_EQ(chosen, AppSection::settings);
    // The sidebar moves its own selection as well as sending the signal, so the two are checked
    // separately.
    EXPECT_EQ(sidebar.section(), AppSection::settings);
}

TEST(TopBar, TheClearButtonFollowsTheTextAndEmptiesIt)
{
    TopBar bar;
    bar.resize(800, 46);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.show();
    // A start value that no edit produces, so that a signal that never came can be told from one
    // that carried an empty text.
    QString edited = "unset";
    QObject::connect(&bar, &TopBar::searchTextEdited, [&](const QString& t) { edited = t; });
    // `isVisible()` is false for every child of a hidden parent, so this says something about the
    // button only because the bar was shown first.
    EXPECT_FALSE(bar.clearButton()->isVisible());
    for (const char* key : {"f", "i"}) {
        // The key code is 0 because the line edit inserts the event's text, not its code. The two
        // events arrive one after the other, so "f" and "i" build up "fi".
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(bar.searchField()->findChild<QLineEdit*>(), &press);
    }
    EXPECT_EQ(edited, "fi");
    EXPECT_TRUE(bar.clearButton()->isVisible());
    EXPECT_EQ(bar.clearButton()->toolTip(), "Clear search");
    bar.clearButton()->click();
    // Clearing goes out through the same signal as typing, with an empty text, so a listener needs
    // no second path to drop its filter.
    EXPECT_EQ(edited, "");
    EXPECT_FALSE(bar.clearButton()->isVisible());

    // Three states: no value hides the toggle, while false and true show it and set whether its
    // tooltip offers to show or hide the panel.
    bar.setInspectorToggle(std::nullopt);
    EXPECT_FALSE(bar.inspectorToggle()->isVisible());
    bar.setInspectorToggle(false);
    EXPECT_EQ(bar.inspectorToggle()->toolTip(), "Show the details panel");
    bar.setInspectorToggle(true);
    EXPECT_EQ(bar.inspectorToggle()->toolTip(), "Hide the details panel");
}

TEST(StatusMarks, EachHealthHasItsWordColoursAndFill)
{
    // No health means that there is no reading yet. It has its own row because there the dot and
    // the text differ, `ink3` against `ink2`, while each known health uses one colour for both.
    struct Row {
        std::optional<Health> health;
        const char* word;
        Theme::Color dot;
        Theme::Color text;
        Theme::Color fill;
    };
    const Row rows[] = {
        {std::nullopt, "Reading", Theme::ink3, Theme::ink2, Theme::panel},
        {Health::ok, "Healthy", Theme::teal, Theme::teal, Theme::tealDim},
        {Health::strain, "Getting busy", Theme::amber, Theme::amber, Theme::amberDim},
        {Health::problem, "Slowing your computer", Theme::coral, Theme::coral, Theme::coralDim},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(StatusDot::accessibilityWord(r.health), r.word);
        EXPECT_EQ(StatusDot::dotColor(r.health), r.dot);
        EXPECT_EQ(StatusPill::textColor(r.health), r.text);
        EXPECT_EQ(StatusPill::fillColor(r.health), r.fill);
    }
    StatusPill shortPill(Health::ok, "Healthy");
    StatusPill longPill(Health::ok, "Memory is nearly full and swapping hard");
    // 39 characters against 7: the pill has to ask for room for its whole text, so a fixed or
    // capped width would fail here.
    EXPECT_GT(longPill.sizeHint().width(), 2 * shortPill.sizeHint().width());
}

TEST(MenuBarLabel, TheIconIs22By16WithFixedDotColoursAndTransparentEyes)
{
    EXPECT_EQ(MenuBarLabel::accessibilityLabel(std::nullopt), "Lumetry: Reading");
    EXPECT_EQ(MenuBarLabel::accessibilityLabel(Health::problem), "Lumetry: Slowing your computer");
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        // The scheme changes while the health stays the same, and the dot must have the same
        // colour both times. The size is asserted first because the pixel positions below only
        // make sense in a 22 by 16 image.
        const QImage image = MenuBarLabel::icon(Health::problem, scheme, 1);
        ASSERT_EQ(image.size(), QSize(22, 16));
        EXPECT_EQ(image.pixelColor(19, 12), QColor(225, 78, 54));
        // At 4x: the left eye hole lets the background through, its pupil does not.
        const QImage big = MenuBarLabel::icon(Health::problem, scheme, 4);
        // At 4x the image is 88 by 64, so pixel (15, 25) lies near (3.75, 6.25) of the small icon.
        // Alpha 0 there means a real hole, not an eye painted in some background colour.
        EXPECT_EQ(qAlpha(big.pixel(15, 25)), 0);
        EXPECT_EQ(qAlpha(big.pixel(22, 26)), 255);
        EXPECT_EQ(qAlpha(big.pixel(30, 50)), 255);  // the body below the eyes
    }
    // The scale multiplies both sides: 22 by 16 at 2 gives 44 by 32.
    EXPECT_EQ(MenuBarLabel::icon(Health::ok, Theme::Scheme::light, 2).size(), QSize(44, 32));
}

namespace {

// A screen that records the size class the shell gives it.
class ProbeScreen : public QWidget, public ShellSized {
public:
    void setShellContext(const ShellContext& c) override { context = c; }
    ShellContext context;
};

}  // namespace

TEST(MainWindow, ShowsTheReadingStateAndAPlainEmptyStateForScreensNotBuilt)
{
    // A model without any snapshot puts the window in its state before the first reading, which is
    // why the pill says "Reading…".
    LiveModel fixture(std::vector<Snapshot>{});
    ShellState state;
    MainWindow window({.live = &fixture, .shell = &state, .renderOnly = true});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Lumetry");
    EXPECT_EQ(window.size(), QSize(1180, 726));
    EXPECT_EQ(window.minimumSize(), QSize(720, 460));
    EXPECT_EQ(window.topBar()->pill()->text(), "Reading…");
    EXPECT_EQ(window.sidebar()->width(), 200);
    for (AppSection s : allCases<AppSection>) {
        window.setSection(s);
        ASSERT_TRUE(window.currentScreen());
        EXPECT_TRUE(window.currentScreen()->isVisible());
        // Each screen starts where the 200 wide sidebar ends, whichever section is chosen. The
        // search field belongs to the Monitor alone and hides in the other sections.
        EXPECT_EQ(window.currentScreen()->x(), 200);
        EXPECT_EQ(window.topBar()->searchField()->isVisible(), s == AppSection::monitor);
    }
    // No snapshot: the monitor takes the whole width and shows no inspector.
    window.setSection(AppSection::monitor);
    // 1180 - 200 leaves 980. With a reading the Monitor would dock its inspector at this width and
    // keep only 712, so the full width shows that nothing was set aside for it.
    EXPECT_EQ(window.currentScreen()->width(), 980);
    EXPECT_FALSE(window.currentInspector());
    // At the smallest allowed width the sidebar drops to 180 and the screen gets the remaining
    // 540. The inspector no longer fits beside the list, so the toggle is offered even without a
    // reading.
    window.resize(720, 600);
    EXPECT_EQ(window.sidebar()->width(), 180);
    EXPECT_EQ(window.currentScreen()->width(), 540);
    EXPECT_TRUE(window.topBar()->inspectorToggle()->isVisible());
}

// A section's screen is placed before it shows: shown first, it would be
// sized to all its pages' contents, measured for nothing, then moved.
TEST(MainWindow, EachScreenIsInItsPlaceWhenItFirstShows)
{
    // Set on the application, this filter sees an event before the widget it is meant for, so the
    // geometry it stores is the one the widget had on entering its show event.
    struct ShowProbe : QObject {
        QWidget* window = nullptr;
        std::map<QObject*, QRect> atShow;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* w = qobject_cast<QWidget*>(watched);
            // Only direct children of the window count, and only their first show: a later one,
            // when a section is chosen again, must not overwrite the stored rectangle.
            if (event->type() == QEvent::Show && w && w->parentWidget() == window && !atShow.contains(w))
                atShow[w] = w->geometry();
            // False lets the event go on to its widget; true would swallow it and the window would
            // not show properly.
            return false;
        }
    } probe;
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    probe.window = &window;
    // Installed after the window is known and before it is shown, so that the first section's
    // screen is caught too.
    qApp->installEventFilter(&probe);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    for (AppSection s : allCases<AppSection>) {
        window.setSection(s);
        // The stored rectangle must exist before it is compared, since `atShow[...]` would
        // otherwise add an empty one.
        ASSERT_TRUE(probe.atShow.contains(window.currentScreen())) << rawValue(s);
        EXPECT_EQ(probe.atShow[window.currentScreen()], window.currentScreen()->geometry()) << rawValue(s);
    }
    qApp->removeEventFilter(&probe);
}

// The live model reads every 2 seconds while the window is open and every 5
// once it is closed, however often it opens; a captured copy changes nothing.
TEST(MainWindow, AnOpenWindowReadsEveryTwoSecondsAndAClosedOneEveryFive)
{
    // The model sets its timer through this clock, so the test reads the wanted period from it
    // instead of waiting for real seconds.
    auto clock = std::make_shared<test::ManualClock>();
    LiveModel live({.read = [] { return SystemSample(Date{1'800'000'000.0}); },
                    .bundleIdentifier = [](const std::string&) { return std::optional<std::string>(); },
                    .clock = clock});
    // Without a window the model already runs at the slow pace, so a later 5 after closing is a
    // return to this value.
    ASSERT_EQ(clock->period, 5.0);
    {
        // This window lives in its own block, so it is gone before the real one opens and can't
        // influence the periods read below.
        MainWindow captured({.live = &live, .renderOnly = true});
        captured.setAttribute(Qt::WA_DontShowOnScreen);
        captured.show();
        EXPECT_EQ(clock->period, 5.0) << "a captured copy";
    }
    MainWindow window({.live = &live});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // The second round catches a pace that is changed only on the first opening or the first
    // closing. `close()` hides the window without destroying it, so the same object can be shown
    // again.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        window.show();
        EXPECT_EQ(clock->period, 2.0);
        // The model's own interval and the clock's period are checked as a pair, because a new
        // interval has no effect until the clock has it as well.
        EXPECT_EQ(live.interval(), 2.0);
        window.close();
        EXPECT_EQ(clock->period, 5.0);
        EXPECT_EQ(live.interval(), 5.0);
    }
}

TEST(MainWindow, TheSidebarIsRaisedAndEachScreenShowsTheAuroraThroughItsScrollArea)
{
    // Puts the light scheme in force until the end of the test, declared before the window so that
    // the window is built, drawn and destroyed in it.
    Theme::ScopedScheme light(Theme::Scheme::light);
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    for (AppSection s : allCases<AppSection>) {
        window.setSection(s);
        // Layout and update requests are posted rather than carried out at once. Delivering them
        // here makes the grab show the finished section.
        QCoreApplication::sendPostedEvents();
        const QImage shot = window.grab().toImage();
        const std::string name(rawValue(s));
        // The sidebar is `bar` like the top bar, below its rows as beside them.
        const QColor bar = Theme::bar.resolve(Theme::Scheme::light);
        EXPECT_EQ(shot.pixelColor(window.topBar()->mapTo(&window, QPoint(4, 4))), bar) << name;
        // Three heights at the far left: near the top, in the middle and near the bottom. The last
        // one lies below the rows, where a sidebar that only coloured its rows would show
        // something else.
        for (int y : {6, window.height() / 2, window.height() - 6})
            EXPECT_EQ(shot.pixelColor(3, y), bar) << name << " sidebar at y " << y;
        // In the padding at the screen's top left corner the accent glow shows, not flat `win`.
        const QPoint corner = window.currentScreen()->mapTo(&window, QPoint(6, 6));
        // The exact colour of the glow isn't pinned, only that it differs from the flat window
        // colour. A scroll area that painted its own background would cover the glow and fail
        // here.
        EXPECT_NE(shot.pixelColor(corner), Theme::win.resolve(Theme::Scheme::light)) << name;
    }
}

TEST(MainWindow, EveryScrollBarTakesTheNewSchemeOnALiveSwitch)
{
    // The scheme is switched several times in this test, so the one found at the start is kept
    // here and set again after the loops.
    const Theme::Scheme before = Theme::scheme();
    Theme::setScheme(Theme::Scheme::light);
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(900, 520);  // short enough for the app list to scroll
    window.show();
    // Every section is made once, in light, so each has its scroll bars.
    for (AppSection s : allCases<AppSection>) window.setSection(s);
    // The window was made in light, so each of the three steps is a real change. Going dark, light
    // and dark again also catches a bar that takes only the first switch.
    for (Theme::Scheme scheme : {Theme::Scheme::dark, Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::setScheme(scheme);
        const QPalette wanted = Theme::palette(scheme);
        for (AppSection s : allCases<AppSection>) {
            // All but one section were hidden when the scheme changed. Showing each one afterwards
            // checks that its bars have the new colours too, not only those that were on screen.
            window.setSection(s);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            const QImage shot = window.grab().toImage();
            int shown = 0;
            for (QScrollBar* bar : window.findChildren<QScrollBar*>()) {
                // Hidden bars and bars squeezed to under 4 pixels have no groove worth sampling,
                // and they must not count as shown either.
                if (!bar->isVisibleTo(&window) || bar->width() < 4 || bar->height() < 4) continue;
                ++shown;
                const std::string where =
                    std::string(rawValue(s)) + " " + bar->parentWidget()->metaObject()->className();
                // These roles are compared one by one with the scheme's palette, since a bar can
                // take some of them and still keep an old colour in another.
                for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::Dark}) {
                    EXPECT_EQ(bar->palette().color(role), wanted.color(role)) << where << " role " << role;
                }
                // As drawn: the groove's middle is as dark or as light as the scheme's window.
                const QPoint mid = bar->mapTo(&window, QPoint(bar->width() / 2, bar->height() - 3));
                // The sample lies 3 pixels above the bar's lower end. The limits leave a gap
                // between them: a middle grey of lightness 130 fails in dark, being over 110, and
                // in light, being under 150.
                const int lightness = shot.pixelColor(mid).lightness();
                if (scheme == Theme::Scheme::dark) {
                    EXPECT_LT(lightness, 110) << where;
                } else {
                    EXPECT_GT(lightness, 150) << where;
                }
            }
            if (s == AppSection::monitor) {
                // The loop above passes when it finds no bar at all, so at least one must have
                // been checked in the section whose list is known to scroll in this low window.
                EXPECT_GE(shown, 1) << "the app list's scroll bar is on screen";
            }
        }
    }
    Theme::setScheme(before);
}

TEST(MainWindow, SearchTextSurvivesAChangeOfSection)
{
    ShellState state;
    MainWindow window({.shell = &state, .renderOnly = true});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    // The text goes in through the shared state, not through the field, so this also needs the top
    // bar to follow the state.
    state.setSearchText("fire");
    window.setSection(AppSection::alerts);
    window.setSection(AppSection::monitor);
    EXPECT_EQ(window.topBar()->searchText(), "fire");
}

// The inspector follows the Monitor list: typing a search in the top bar that
// hides the picked app takes the app's details and quit buttons away, docked
// or opened with the toggle, at every width; clearing the search shows the
// pick again.
TEST(MainWindow, TheInspectorLetsGoOfAnAppTheSearchHides)
{
    // The sample's apps with process ids of their own, so that they may be quit.
    std::vector<Snapshot> readings = MonitorFixture::snapshots(Date{1'800'000'000.0});
    for (Snapshot& reading : readings) {
        for (AppUsage& a : reading.apps) {
            a.pids = {999'999};
            a.pidStarts = {1};
        }
    }
    const auto fixture = std::make_unique<LiveModel>(readings);
    const auto settle = test::settleReplacedContent;
    // Supplies an app to pick, a second app, and a search that keeps the second one in the list
    // while it hides the first. Without such a set in the sample the test can't say anything,
    // hence the assertion.
    const auto hiding = test::searchHidingAPick(fixture->snapshot()->apps, false);
    ASSERT_TRUE(hiding);
    const AppUsage* picked = &hiding->picked;
    const AppUsage* browser = &hiding->listed;
    const QString& search = hiding->search;
    // Counts by object name, so both buttons give 2 and an inspector without a pick gives 0,
    // whatever other buttons it holds.
    const auto buttons = [](const QWidget* inspector) {
        int n = 0;
        for (const QAbstractButton* b : inspector->findChildren<QAbstractButton*>())
            n += b->objectName() == "quit" || b->objectName() == "forceQuit";
        return n;
    };
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        // 720 and 900 are too narrow to dock the inspector, which docks from 1088, so there it is
        // open through the state. At 1100 and 1400 it is docked. The four widths also cover all
        // three size classes.
        for (const int width : {720, 900, 1100, 1400}) {
            SCOPED_TRACE(std::to_string(width) + (scheme == Theme::Scheme::dark ? " dark" : " light"));
            Theme::ScopedScheme scoped(scheme);
            // A new state and window for each pass, so that no search or pick is left over from
            // the width before. The window is declared last and so goes first, before the state it
            // points to.
            ShellState state;
            state.setSelectedAppID(picked->id);
            state.setInspectorOpen(true);
            MainWindow window({.live = fixture.get(), .shell = &state, .renderOnly = true});
            window.setAttribute(Qt::WA_DontShowOnScreen);
            window.resize(width, MainWindow::defaultHeight);
            window.show();
            settle();
            ASSERT_NE(window.currentInspector(), nullptr);
            EXPECT_EQ(buttons(window.currentInspector()), 2);

            auto* field = window.topBar()->searchField()->findChild<QLineEdit*>();
            // Typed one character at a time into the real field, so the list and the inspector go
            // through each partial search on the way, as they do for a user.
            for (const QChar c : search) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(field, &press);
            }
            settle();
            // Asked for again after the search, because the widget from before need not be the one
            // that is shown now.
            QWidget* inspector = window.currentInspector();
            ASSERT_NE(inspector, nullptr);
            EXPECT_EQ(buttons(inspector), 0);
            const auto* empty = inspector->findChild<EmptyState*>();
            ASSERT_TRUE(empty);
            EXPECT_TRUE(empty->isVisible());
            EXPECT_EQ(empty->title(), "Pick an app");
            const MonitorListModel& rows = static_cast<MonitorScreen*>(window.currentScreen())->listModel();
            // -1 is the answer for an app without a row. The other app must still have one, which
            // tells a working filter from an empty list.
            EXPECT_EQ(rows.rowOfApp(picked->id), -1);
            EXPECT_NE(rows.rowOfApp(browser->id), -1);
            // Hiding the pick must not move the selection on to another app that the search left
            // in the list.
            for (const MonitorRow& r : rows.rows()) EXPECT_FALSE(r.selected) << r.key;
            // Pictures are saved only when this variable names a folder; unset or empty, nothing
            // is written. The width and scheme go into the name, as in
            // "monitor-search-hides-pick-720-light.png", so the passes don't overwrite each other.
            if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty()) {
                window.grab().save(QString::fromLocal8Bit(dir) + "/monitor-search-hides-pick-" +
                                   QString::number(width) + (scheme == Theme::Scheme::dark ? "-dark" : "-light") +
                                   ".png");
            }

            window.topBar()->clearButton()->click();
            settle();
            // The search filters what is shown but leaves the stored pick alone. That is how
            // clearing it brings the details back without another click.
            EXPECT_EQ(state.selectedAppID(), picked->id);
            EXPECT_EQ(buttons(window.currentInspector()), 2) << "the pick comes back";
        }
    }
}

TEST(MainWindow, TheMonitorSortStartsAtMemoryEachTimeItsSectionIsEntered)
{
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    // The current screen may be the Monitor itself or a widget that holds it, so both are tried.
    // Without a screen the result is null.
    const auto monitorScreen = [&]() -> MonitorScreen* {
        QWidget* screen = window.currentScreen();
        if (auto* m = dynamic_cast<MonitorScreen*>(screen)) return m;
        return screen ? screen->findChild<MonitorScreen*>() : nullptr;
    };
    MonitorScreen* monitor = monitorScreen();
    ASSERT_TRUE(monitor);
    // Collects the texts of all checked buttons on the screen. Comparing the whole list with
    // {"Memory"} shows that this chip is on and also that no other one is.
    const auto chosen = [&] {
        QStringList checked;
        for (auto* chip : monitor->findChildren<QAbstractButton*>())
            if (chip->isCheckable() && chip->isChecked()) checked << chip->text();
        return checked;
    };
    ASSERT_EQ(chosen(), QStringList({"Memory"}));
    monitor->setSort(MonitorSort::cpu);
    window.setSection(AppSection::monitor);  // chosen again while shown: the sort stays
    EXPECT_EQ(monitor->sort(), MonitorSort::cpu);
    for (AppSection away : {AppSection::report, AppSection::settings}) {
        // Coming back resets the sort to memory, so it has to be set to CPU again for each round;
        // otherwise the second round would start at the value it expects to find.
        monitor->setSort(MonitorSort::cpu);
        window.setSection(away);
        window.setSection(AppSection::monitor);
        // The same object comes back, so the sort was reset on a screen that was kept, not lost
        // along with a rebuilt one.
        EXPECT_EQ(monitorScreen(), monitor) << "the screen is kept";
        EXPECT_EQ(monitor->sort(), MonitorSort::memory) << "back from " << rawValue(away);
        EXPECT_EQ(chosen(), QStringList({"Memory"}));
    }
}

namespace {

// How well an icon stands out on a tray of one colour: the better of its
// dominant ink (the commonest opaque colour) and its edge (the pixels of the
// shape beside a see-through one, by their median luminance) against it.
double standsOut(const QImage& icon, const QColor& tray)
{
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    // Outside the image everything counts as see-through. A shape that touches the border
    // therefore has an edge there, and the neighbour checks below never read past the image.
    const auto alpha = [&](int x, int y) {
        return x < 0 || y < 0 || x >= image.width() || y >= image.height() ? 0 : qAlpha(image.pixel(x, y));
    };
    std::map<QRgb, int> inks;
    std::vector<double> edge;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only full opacity counts as ink. The blended pixels along a smooth outline come in
            // many shades and would split the count.
            if (alpha(x, y) == 255) ++inks[image.pixel(x, y)];
            // A pixel belongs to the shape from alpha 128 up, and to its edge when at least one of
            // its four direct neighbours is below that. Diagonal neighbours are not looked at.
            if (alpha(x, y) >= 128 &&
                (alpha(x - 1, y) < 128 || alpha(x + 1, y) < 128 || alpha(x, y - 1) < 128 || alpha(x, y + 1) < 128)) {
                // An edge pixel may be partly see-through, so its luminance depends on the tray
                // behind it and is taken after the two are combined.
                edge.push_back(luminance(over(image.pixelColor(x, y), tray)));
            }
        }
    }
    // 1 is the contrast of a colour with itself, the lowest there is, so a blank icon fails the
    // limit in the test rather than reaching the lookups below with nothing in them.
    if (inks.empty() || edge.empty()) return 1;
    const auto dominant =
        std::max_element(inks.begin(), inks.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // Puts the median in the middle slot without sorting the rest. With an even count it is the
    // upper of the two middle values: of 4 entries, index 2, the third smallest.
    std::nth_element(edge.begin(), edge.begin() + long(edge.size() / 2), edge.end());
    const double e = edge[edge.size() / 2], t = luminance(tray);
    // The lighter of the two goes on top, so the ratio is never below 1. White on black gives 1.05
    // / 0.05 = 21, and equal luminances give 1.
    const double edgeContrast = (std::max(e, t) + 0.05) / (std::min(e, t) + 0.05);
    // Either one is enough: a dark body on a dark tray still stands out if it has a light outline.
    return std::max(contrast(QColor::fromRgb(dominant->first), tray), edgeContrast);
}

}  // namespace

TEST(TrayIcon, TheOwlStandsOutOnALightAndADarkTrayInEitherScheme)
{
    for (Theme::Scheme tray : {Theme::Scheme::light, Theme::Scheme::dark}) {
        TrayIcon icon(tray);
        for (qreal dpr : {1.0, 2.0}) {
            // The picture is asked for at both pixel densities. At 2x the cut that leaves out the
            // dot is 30 pixels wide instead of 15, since it is scaled by the image's own ratio.
            QImage image = icon.systemTrayIcon()->icon().pixmap(QSize(22, 22), dpr).toImage();
            // The owl alone: the dot to its right is the health, not the mark.
            image = image.copy(0, 0, int(15 * image.devicePixelRatio()), image.height());
            // Each of the two drawings must pass on all three grounds, so also on a tray of the
            // opposite kind. That covers a desktop whose panel doesn't match its reported scheme.
            for (const QColor& ground : {QColor(Qt::white), QColor(0x1E, 0x1E, 0x1E), QColor(Qt::black)}) {
                EXPECT_GE(standsOut(image, ground), 3.0)
                    << (tray == Theme::Scheme::dark ? "dark" : "light") << " tray at " << dpr << "x on "
                    << ground.name().toStdString();
            }
        }
    }
}

namespace {

// The commonest opaque colour of the owl (the dot left out), the body's ink.
QColor owlInk(const TrayIcon& tray)
{
    // The copy stops at column 15, well before the dot around column 19, so the health colour
    // can't win the count.
    const QImage image = tray.systemTrayIcon()
                             ->icon()
                             .pixmap(22, 22)
                             .toImage()
                             .copy(0, 0, 15, 22)
                             .convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> inks;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) ++inks[image.pixel(x, y)];
    // An invalid colour equals neither scheme's ink, so an icon without opaque pixels fails the
    // comparison instead of crashing on an empty map.
    if (inks.empty()) return {};
    // Pairs are compared by count, so this finds the most frequent colour; its key is the pixel
    // value.
    return QColor::fromRgb(std::max_element(inks.begin(), inks.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first);
}

}  // namespace

TEST(TrayIcon, TheOwlFollowsTheTraysSchemeNotTheAppearanceChosenForTheWindows)
{
    // Both inks are resolved for a named scheme, so they don't change when the test switches the
    // current one.
    const QColor lightInk = Theme::ink.resolve(Theme::Scheme::light);
    const QColor darkInk = Theme::ink.resolve(Theme::Scheme::dark);
    const Theme::Scheme before = Theme::scheme();
    // A light desktop (so a light tray) with Dark chosen for Lumetry: a dark owl.
    TrayIcon tray(Theme::Scheme::light);
    // The tray keeps light while the windows go dark and back. An owl drawn with the current
    // scheme would give the dark ink at the first check.
    Theme::setScheme(Theme::Scheme::dark);
    EXPECT_EQ(owlInk(tray), lightInk);
    Theme::setScheme(Theme::Scheme::light);
    EXPECT_EQ(owlInk(tray), lightInk);
    // The desktop turns dark: the owl turns near-white, whatever Lumetry's choice.
    tray.setTrayScheme(Theme::Scheme::dark);
    EXPECT_EQ(owlInk(tray), darkInk);
    // After the tray has turned dark, the windows' scheme is moved once more, so independence is
    // checked on both kinds of tray.
    Theme::setScheme(Theme::Scheme::dark);
    EXPECT_EQ(owlInk(tray), darkInk);
    Theme::setScheme(before);
}

TEST(TrayIcon, FollowsTheHealthWithItsImageAndTooltip)
{
    TrayIcon tray;
    EXPECT_EQ(tray.systemTrayIcon()->toolTip(), "Lumetry: Reading");
    // Kept as a picture of the state without health, to be compared with the one drawn after the
    // change.
    const QImage reading = tray.systemTrayIcon()->icon().pixmap(22, 22).toImage();
    tray.setHealth(Health::problem);
    EXPECT_EQ(tray.systemTrayIcon()->toolTip(), "Lumetry: Slowing your computer");
    const QImage problem = tray.systemTrayIcon()->icon().pixmap(22, 22).toImage();
    EXPECT_NE(reading, problem);
    // The 16 high drawing is centred in a 22 high icon, which puts (22 - 16) / 2 = 3 rows above
    // it. Row 12 of the drawing, where the menu bar test finds the dot, becomes row 15.
    EXPECT_EQ(problem.pixelColor(19, 3 + 12), QColor(225, 78, 54));  // the dot, with the image 3 px down
}

// The owl is drawn when the icon is shown, after the main window's first
// paint, not while the window is still being made; health that comes in
// before that is in the drawing.
TEST(TrayIcon, AnIconNotYetShownIsDrawnWhenShown)
{
    TrayIcon tray;
    // Looked up as a child object on purpose. The test above gets a drawn icon from
    // `systemTrayIcon()` without ever calling `show()`, so going through it here would hide what
    // is being tested.
    const QSystemTrayIcon* shown = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(shown, nullptr);
    tray.setHealth(Health::problem);
    // The tooltip is kept up to date while the icon is hidden; only the drawing waits.
    EXPECT_TRUE(shown->icon().isNull()) << "drawn while hidden";
    EXPECT_EQ(shown->toolTip(), "Lumetry: Slowing your computer");
    tray.show();
    ASSERT_FALSE(shown->icon().isNull());
    // The health was set before the icon was shown, so the first drawing must already have the
    // problem colour in the dot.
    EXPECT_EQ(shown->icon().pixmap(22, 22).toImage().pixelColor(19, 3 + 12), QColor(225, 78, 54));
    tray.setHealth(Health::ok);
    EXPECT_NE(shown->icon().pixmap(22, 22).toImage().pixelColor(19, 3 + 12), QColor(225, 78, 54))
        << "a shown icon follows at once";
}

namespace {

// Counts the positions where two pictures differ. Only the area they share is compared, so a
// change in size alone adds nothing to the count.
int changedPixels(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

// Sends a full keystroke straight to the widget and returns once both halves are handled. The
// release matters: a Qt button pressed with Space clicks when the key comes up.
void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

}  // namespace

TEST(Keyboard, EveryControlShowsARingOnceTheKeyboardReachesItAndNoneForAClick)
{
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme in(scheme);
        QWidget host;
        auto* row = new QHBoxLayout(&host);
        auto* chip = new CapsuleToggle("Memory");
        auto* toggle = new ToggleSwitch("Open Lumetry at login");
        auto* onToggle = new ToggleSwitch("Check for updates once a day");
        onToggle->setChecked(true);
        // The names are only for failure messages. Adding the controls to the host's layout makes
        // them its children, so they are deleted with it at the end of each scheme.
        const std::vector<std::pair<const char*, QWidget*>> controls = {
            {"filled", new FilledCompactButton("Quit")},
            {"secondary", new SecondaryCompactButton("Check now")},
            {"ghost", new GhostButton("Quit", Theme::coral)},
            {"chip", chip},
            {"switch off", toggle},
            {"switch on", onToggle},
            {"glyph", new GlyphButton("trash", 11, Theme::ink3())},
            {"link", new LinkButton("Clear list", Theme::Fonts::badge(), Theme::accent)},
        };
        for (const auto& [name, w] : controls) row->addWidget(w);
        host.show();
        // A widget only has the keyboard focus inside the active window, so the host must be
        // active before `hasFocus()` can become true.
        QApplication::setActiveWindow(&host);
        QApplication::processEvents();
        for (const auto& [name, w] : controls) {
            SCOPED_TRACE(std::string(name) + (scheme == Theme::Scheme::dark ? " in dark" : " in light"));
            EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << "Tab reaches it";
            // Taken before the control has had the focus. It is the reference for the three
            // comparisons that follow.
            const QImage plain = w->grab().toImage();
            // A click (or the program) gives focus: no ring before the keyboard was used.
            w->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(w->hasFocus());
            // Qt sets this attribute on a window once the keyboard has moved the focus in it. From
            // then on a ring may show for any focus, so the check applies only while it is unset.
            if (!host.testAttribute(Qt::WA_KeyboardFocusChange)) {
                EXPECT_EQ(changedPixels(plain, w->grab().toImage()), 0);
            }
            // Stands in for a Tab that arrives at the control, without depending on the order in
            // which the host's controls are reached.
            FocusRing::keyboardMoved(*w);
            const QImage focused = w->grab().toImage();
            // The limit shrinks with the control: a glyph 20 pixels wide needs 20 changed pixels,
            // a wide button 40. A stray pixel or two is not taken for a ring.
            EXPECT_GE(changedPixels(plain, focused), std::min(w->width(), 40)) << "a ring is drawn";
            w->clearFocus();
            EXPECT_EQ(changedPixels(plain, w->grab().toImage()), 0) << "and goes with the focus";
        }
    }
}

TEST(Keyboard, TabMovesTheFocusVisiblyBeforeSpaceCanPressAnything)
{
    QWidget host;
    auto* row = new QHBoxLayout(&host);
    auto* quit = new FilledCompactButton("Quit");
    auto* cancel = new SecondaryCompactButton("Cancel");
    row->addWidget(cancel);
    row->addWidget(quit);
    int quits = 0;
    QObject::connect(quit, &QAbstractButton::clicked, [&] { ++quits; });
    host.show();
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
    const QImage plain = quit->grab().toImage();
    QStringList path;
    // Stops after three Tabs, so a focus that never reaches the button ends in a readable failure
    // instead of an endless loop.
    for (int i = 0; i < 3 && QApplication::focusWidget() != quit; ++i) {
        // The first Tab may find nothing focused, and then it goes to the host, which passes the
        // focus to its first control.
        press(QApplication::focusWidget() ? QApplication::focusWidget() : &host, Qt::Key_Tab);
        auto* at = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // Remembers where each Tab landed, "?" for anything that isn't a button, so that the
        // failure message shows the route taken.
        path << (at ? at->text() : "?");
    }
    ASSERT_EQ(QApplication::focusWidget(), quit) << path.join(" ").toStdString();
    // The order matters: the ring is checked while Space has not been pressed yet, because its
    // purpose is to show what the key is about to do.
    EXPECT_TRUE(FocusRing::shown(*quit));
    EXPECT_GT(changedPixels(plain, quit->grab().toImage()), 40) << "the button about to be pressed shows it";
    press(quit, Qt::Key_Space);
    // Exactly one click, so neither the Tabs on the way nor the two halves of the Space keystroke
    // trigger one of their own.
    EXPECT_EQ(quits, 1);
}

TEST(Keyboard, TheSidebarTakesUpDownAndEnter)
{
    ShellState state;
    MainWindow window({.shell = &state, .renderOnly = true});
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    Sidebar* bar = window.sidebar();
    // Focus given as by a click, on the section the window starts with, so the Down keys begin
    // from a known row.
    bar->row(AppSection::monitor)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(bar->row(AppSection::monitor)->hasFocus());
    // Settings stands twice at the end: Down on the last row stays there and does not wrap round
    // to the first.
    const AppSection down[] = {AppSection::report,  AppSection::history,  AppSection::alerts,  AppSection::spaceMap,
                               AppSection::cleaner, AppSection::settings, AppSection::settings};
    for (AppSection wanted : down) {
        press(QApplication::focusWidget(), Qt::Key_Down);
        // One key has to move three things together: the window's section, the sidebar's marked
        // row and the focus. If the focus stayed behind, the next key would start from the wrong
        // row.
        EXPECT_EQ(window.section(), wanted);
        EXPECT_EQ(bar->section(), wanted);
        EXPECT_TRUE(bar->row(wanted)->hasFocus());
        EXPECT_TRUE(FocusRing::shown(*bar->row(wanted))) << "the row with the keyboard shows its ring";
    }
    press(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(window.section(), AppSection::cleaner);
    // The keyboard on a row that isn't chosen: Enter or Return chooses it.
    for (const auto& [key, section] :
         {std::pair{int(Qt::Key_Return), AppSection::history}, std::pair{int(Qt::Key_Enter), AppSection::alerts}}) {
        // Focus alone must not choose the section, which the check before the key press confirms.
        // Return and Enter are different key codes in Qt, so each gets a section of its own.
        bar->row(section)->setFocus(Qt::TabFocusReason);
        EXPECT_NE(window.section(), section);
        press(bar->row(section), key);
        EXPECT_EQ(window.section(), section);
    }
}

TEST(Keyboard, TabStopsOnlyWhereSomethingShowsTheFocus)
{
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    MainWindow window({.live = fixture.get(), .renderOnly = true});
    window.show();
    QApplication::setActiveWindow(&window);
    for (AppSection s :
         {AppSection::monitor, AppSection::report, AppSection::history, AppSection::alerts, AppSection::settings}) {
        window.setSection(s);
        QApplication::processEvents();
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // Leaves out what Tab can't stop on anyway: widgets hidden in this section, without
            // the Tab policy, or disabled.
            if (!w->isVisibleTo(&window) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()) continue;
            // Buttons, line edits and item views are the kinds accepted as showing their focus. A
            // scroll area or a plain container with a Tab policy would be a stop where the user
            // sees nothing.
            const bool shows =
                qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
            EXPECT_TRUE(shows) << rawValue(s) << ": Tab stops on a " << w->metaObject()->className();
        }
    }
}

// Tab from the sidebar through each section, with every scrolling column
// first scrolled to its end: each stop shows its focus where the user can see
// it, and the Monitor's list is among them.
TEST(Keyboard, EveryStopInEverySectionShowsItsFocusInView)
{
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    // At 1180 the inspector is docked where the section has one; at 760 the window is in its
    // compact class and the columns are narrower.
    for (int width : {1180, 760}) {
        MainWindow window({.live = fixture.get(), .renderOnly = true});
        window.resize(width, MainWindow::defaultHeight);
        window.show();
        QApplication::setActiveWindow(&window);
        for (AppSection s :
             {AppSection::monitor, AppSection::report, AppSection::history, AppSection::alerts, AppSection::settings}) {
            SCOPED_TRACE(std::string(rawValue(s)) + " at " + std::to_string(width));
            window.setSection(s);
            // The pages must be laid out first, since a scroll bar's maximum is only right once
            // the height of its contents is known.
            QApplication::processEvents();
            // From the end of a column, the stops near its top are out of view. They pass only if
            // the focus scrolls them back in.
            for (QScrollArea* area : window.currentScreen()->findChildren<QScrollArea*>())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QApplication::processEvents();
            // The walk starts at the current section's row. Each stop carries its widget, a name
            // for messages and the number of pixels that changed when it got the focus.
            const std::vector<test::TabStop> stops = test::tabStops(window, window.sidebar()->row(s));
            for (const test::TabStop& stop : stops) EXPECT_GE(stop.changed, 30) << stop.name;
            if (s == AppSection::monitor) {
                // Without this a list that Tab skips would go unnoticed, because the check above
                // looks only at the stops that were reached.
                EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [](const test::TabStop& stop) {
                    return qobject_cast<MonitorListView*>(stop.widget) != nullptr;
                })) << "Tab reaches the list of apps";
            }
        }
    }
}

// Tab reads the window in order: the sidebar, the top bar, the section's
// screen, then its inspector, whatever order their widgets were made in
// (the inspector builds its buttons again as readings come).
TEST(Keyboard, TabGoesThroughTheWindowInTheOrderItReads)
{
    std::vector<Snapshot> readings = MonitorFixture::snapshots(Date{1'800'000'000.0});
    for (Snapshot& r : readings)
        for (AppUsage& a : r.apps) a.pids = {999'999};  // so that the inspector offers Quit
    LiveModel live(readings);
    ShellState state;
    MainWindow window({.live = &live, .shell = &state, .renderOnly = true});
    // Wide enough to dock the inspector beside the list, so all four parts are on screen at the
    // same time in the Monitor.
    window.resize(1180, MainWindow::defaultHeight);
    window.show();
    QApplication::setActiveWindow(&window);
    for (AppSection s : {AppSection::monitor, AppSection::settings}) {
        SCOPED_TRACE(rawValue(s));
        window.setSection(s);
        QApplication::processEvents();
        if (s == AppSection::monitor) {
            // The inspector is built again for another app, as a new reading does.
            const auto& apps = live.snapshot()->apps;
            // Picking the last app makes the inspector create its buttons after everything else in
            // the window. A Tab order that followed creation would then differ from the order on
            // screen.
            state.setSelectedAppID(apps.back().id);
            QApplication::processEvents();
            ASSERT_TRUE(window.currentInspector());
        }
        // The index in this array is the reading order: 0 sidebar, 1 top bar, 2 screen, 3
        // inspector. The last entry may be null in a section without an inspector, so it is tested
        // before use.
        const std::array<const QWidget*, 4> parts{window.sidebar(), window.topBar(), window.currentScreen(),
                                                  window.currentInspector()};
        std::vector<int> order;
        std::string walk;
        for (const test::TabStop& stop : test::tabStops(window, window.sidebar()->row(AppSection::monitor))) {
            // A stop outside the four parts keeps -1, which breaks the rising order unless it
            // comes first.
            int part = -1;
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (parts[i] && parts[i]->isAncestorOf(stop.widget)) part = int(i);
            order.push_back(part);
            walk += std::to_string(part) + " " + stop.name + "\n";
        }
        // Several stops in one part are fine: 0, 1, 1, 2, 3 passes, while 0, 2, 1 means that Tab
        // jumped back to the top bar.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << walk;
        // A sorted list may also be empty or lack a part, so the section's own screen must appear
        // in the walk.
        EXPECT_NE(std::find(order.begin(), order.end(), 2), order.end()) << walk;
        if (s == AppSection::monitor) {
            // The walk has to finish in the inspector, which also shows that its newly made
            // buttons were reached.
            EXPECT_EQ(order.back(), 3) << walk;
        }
    }
}

// Up and Down go from app to app past the category headers and select it;
// Return opens the inspector on it where the window is too narrow to keep
// it open beside the list.
TEST(Keyboard, TheMonitorListTakesArrowsAndReturnOpensTheInspector)
{
    const std::unique_ptr<LiveModel> fixture = MonitorFixture::model(Date{1'800'000'000.0});
    ShellState state;
    MainWindow window({.live = fixture.get(), .shell = &state, .renderOnly = true});
    // 760 is below the 1088 at which the inspector docks, so it stays away until something opens
    // it. The assertion below confirms that starting point.
    window.resize(760, MainWindow::defaultHeight);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_EQ(window.currentInspector(), nullptr);
    auto* screen = static_cast<MonitorScreen*>(window.currentScreen());
    MonitorListView& list = screen->listView();
    const MonitorListModel& rows = screen->listModel();
    // The ids of the app rows in the order shown, with the category headers left out. The arrow
    // keys are expected to follow exactly this list.
    std::vector<std::string> apps;
    for (const MonitorRow& r : rows.rows())
        if (r.kind == MonitorRow::Kind::app) apps.push_back(r.app.id);
    // With three apps, the one before the last is not also the first, so the Up key below lands on
    // an app of its own.
    ASSERT_GE(apps.size(), 3u);

    // Tab arrives at the selected app: the lead problem's first.
    const std::string lead =
        MonitorText::effectiveSelection(fixture->snapshot(), fixture->verdict(), std::nullopt).value();
    // Starting in the search field puts the focus ahead of the list, and the limit of ten Tabs
    // keeps the loop finite if the list is never reached.
    window.topBar()->searchField()->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && QApplication::focusWidget() != &list; ++i)
        test::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &list);
    EXPECT_TRUE(FocusRing::shown(list));
    // Nothing has been picked yet, so the list's current row must be the app that the window
    // chooses by itself for this reading and verdict.
    EXPECT_EQ(rows.row(list.currentIndex().row()).app.id, lead);

    // Home lands on the first app although a category header may stand above it, and it writes the
    // pick to the shared state.
    test::pressKey(&list, Qt::Key_Home);
    EXPECT_EQ(state.selectedAppID(), apps.front());
    for (std::size_t i = 1; i < apps.size(); ++i) {
        test::pressKey(&list, Qt::Key_Down);
        EXPECT_EQ(state.selectedAppID(), apps[i]) << "down " << i;
        // The current row is checked next to the pick, because the list could select the right app
        // and still leave its cursor on a header.
        EXPECT_EQ(rows.row(list.currentIndex().row()).kind, MonitorRow::Kind::app);
    }
    test::pressKey(&list, Qt::Key_Down);
    // There is no wrap at the end: another Down leaves the last app picked.
    EXPECT_EQ(state.selectedAppID(), apps.back()) << "the last app stays";
    test::pressKey(&list, Qt::Key_Up);
    EXPECT_EQ(state.selectedAppID(), apps[apps.size() - 2]);
    const QRect row = list.visualRect(list.currentIndex());
    // `visualRect` is in the viewport's coordinates, so the whole row must lie inside the
    // viewport's rectangle; a row cut off at the edge fails.
    EXPECT_TRUE(list.viewport()->rect().contains(row)) << "the row with the keyboard is in view";

    test::pressKey(&list, Qt::Key_Return);
    QApplication::processEvents();
    // Return only opens the inspector. The pick stays as the arrows left it, and the focus remains
    // on the list so that they go on working.
    EXPECT_TRUE(state.inspectorOpen());
    ASSERT_NE(window.currentInspector(), nullptr) << "Return opens the inspector";
    EXPECT_EQ(state.selectedAppID(), apps[apps.size() - 2]);
    EXPECT_EQ(QApplication::focusWidget(), &list) << "and the keyboard stays on the list";
}
