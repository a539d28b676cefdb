/*
 * Renders the history, alerts and report screens and their parts off screen, then checks what they
 * draw, how they fit, and how they answer clicks, keys, the wheel and the passing of time. The
 * screen tests make a model first, from a fixture built around one fixed noon or from a scratch
 * history whose clock the test moves by hand, and hand the screen a plain pointer to it. Where
 * layout or pixels matter, the shell context is set before render() shows and grabs the widget,
 * because geometry and drawn texts mean something only once it is laid out. The clock, and in some
 * tests the calendar, is passed as a function reading a local variable, so a test changes that
 * variable and then waits, sends a new revision, or hides and shows the screen.
 */
#include "app/history/AlertsFixture.h"
#include "app/history/AlertsListModel.h"
#include "app/history/AlertsListView.h"
#include "app/history/AlertsScreen.h"
#include "app/history/HistoryCapture.h"
#include "app/history/HistoryChart.h"
#include "app/history/HistoryFixture.h"
#include "app/history/HistoryInspector.h"
#include "app/history/HistoryScreen.h"
#include "app/history/ReportFixture.h"
#include "app/history/ReportLinesModel.h"
#include "app/history/ReportListView.h"
#include "app/history/ReportModel.h"
#include "app/history/ReportScreen.h"
#include "app/history/SlowPeriodsModel.h"
#include "app/history/SlowPeriodsView.h"
#include "app/history/StatusStrip.h"
#include "app/kit/CapsuleToggle.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "app/shell/ShellLayout.h"
#include "core/base/Format.h"
#include "tests/app/history/HistoryScratch.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/live/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

#include <cstdlib>

namespace lumetry {
namespace {

// A fixed UTC calendar keeps the expected times and day labels the same whatever time zone the
// machine runs in.
const Calendar utcCalendar = Calendar::utc();
constexpr double novemberNoon = 1'700'049'600;  // 2023-11-15 12:00 UTC

// Sends a left press and release at a point in the widget's own coordinates. sendEvent() delivers
// directly, so the widget's handlers have run by the time this returns and callers can check the
// result at once.
void click(QWidget* widget, QPointF at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The last button argument is the state after the event: on release no button is held any
    // more, while on press the left one is.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Lays the view out at `size` as the capture does; with LUMETRY_SHOTS set,
// also writes it there as a PNG to look at.
QImage render(QWidget* view, QSize size, const char* name)
{
    view->resize(size);
    // Must be set before show(): the widget then gets its show events and its layout as usual, but
    // no window appears. It stays shown after render() returns, which later checks of visibility
    // and focus build on.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    // Showing and resizing post layout requests; they have to be handled before the grab, or the
    // image would show the widget at stale positions.
    QApplication::processEvents();
    QImage image = view->grab().toImage();
    // The name is the whole file name, so two renders with the same name leave only the later
    // picture.
    if (const char* folder = std::getenv("LUMETRY_SHOTS")) image.save(QString::fromUtf8(folder) + "/" + name + ".png");
    return image;
}

// Four cells over 200 pixels are 50 pixels wide each, so x = 25, 75, 125 and 175 are the middles
// of cells 0 to 3. Cells 2 and 3 keep the health they were made with, and cell 2 shows the panel
// colour for it.
TEST(StatusStripTest, PaintsCellsAndMarkerAndReportsRawFractions)
{
    StatusStrip strip;
    strip.resize(200, StatusStrip::height);
    std::vector<StripCell> cells(4);
    cells[0].health = Health::ok;
    cells[1].health = Health::problem;
    strip.setCells(cells);
    // 0.875 of 200 pixels is x = 175, the middle of the last cell, so the marker's accent colour
    // is expected there in place of the cell's own.
    strip.setMoment(0.875);
    // Starts outside the range 0 to 1, so a click that emits nothing can't pass for a pick.
    double picked = -1;
    QObject::connect(&strip, &StatusStrip::picked, [&](double f) { picked = f; });
    const QImage image = strip.grab().toImage();
    EXPECT_EQ(image.pixelColor(25, 9), Theme::teal());
    EXPECT_EQ(image.pixelColor(75, 9), Theme::coral());
    EXPECT_EQ(image.pixelColor(125, 9), Theme::panel2());
    EXPECT_EQ(image.pixelColor(175, 9), Theme::accent());
    // x = 50 of 200 gives 0.25, the edge between two cells. A click is reported as the raw
    // fraction and not moved to a cell's middle, as a key press is.
    click(&strip, QPointF(50, 9));
    EXPECT_DOUBLE_EQ(picked, 0.25);
    EXPECT_DOUBLE_EQ(StatusStrip::fractionAt(0.5, 1), 0.5);  // a strip too narrow reports the raw x
}

// Where the arrows, Home and End take a picked moment on a grid of 4 cells:
// the middle of the cell before or after, held at the ends; with nothing
// picked, Left starts from the end of the range and Right from its start.
TEST(StatusStripTest, KeysPickTheMiddleOfACellBesideTheMoment)
{
    // An empty moment means nothing is picked yet; an empty result means the key isn't one the
    // strip answers to.
    struct Case {
        const char* what;
        int key;
        std::optional<double> moment;
        std::optional<double> to;
    };
    // The middles of four cells are 0.125, 0.375, 0.625 and 0.875. A moment of 0.6 lies in cell 2,
    // so Left gives cell 1's 0.375; 0.3 lies in cell 1, so Right gives 0.625. The very end, 1.0,
    // counts as the last cell, not a fifth one: Left from it gives 0.625. At 0.1 there is no cell
    // before, so Left settles on the middle of cell 0.
    const Case cases[] = {
        {"left from nothing", Qt::Key_Left, std::nullopt, 0.875},
        {"right from nothing", Qt::Key_Right, std::nullopt, 0.125},
        {"left", Qt::Key_Left, 0.6, 0.375},
        {"right", Qt::Key_Right, 0.3, 0.625},
        {"left at the start", Qt::Key_Left, 0.1, 0.125},
        {"right at the end", Qt::Key_Right, 0.875, 0.875},
        {"right from the very end", Qt::Key_Right, 1.0, 0.875},
        {"left from the very end", Qt::Key_Left, 1.0, 0.625},
        {"home", Qt::Key_Home, 0.6, 0.125},
        {"end", Qt::Key_End, std::nullopt, 0.875},
        {"another key", Qt::Key_Up, 0.6, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusStrip::keyedFraction(c.key, c.moment, 4), c.to) << c.what;
    // Without cells there is no middle to go to, so even an arrow key with a moment picked gives
    // nothing.
    EXPECT_EQ(StatusStrip::keyedFraction(Qt::Key_Left, 0.5, 0), std::nullopt) << "no cells";
}

// The strips and the chart take the keyboard by Tab, each showing its ring
// in view (the column scrolls to it), and their arrows pick a moment a cell
// at a time, Home and End the first and the last, as a click picks one.
TEST(HistoryScreenTest, TheStripsAndTheChartTakeTheKeyboardAndItsArrowsPickAMoment)
{
    // Declared before the screen, which holds only a plain pointer to it, so that the screen is
    // destroyed first.
    auto model = HistoryFixture::model(Date{novemberNoon});
    HistoryScreen screen(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
    screen.setShellContext({.size = ShellSize::regular, .width = 912});
    render(&screen, {912, 360}, "history-screen-keys");  // the chart below the fold
    // A widget gets the keyboard focus only in the active window, and the focus and key checks
    // below depend on that.
    QApplication::setActiveWindow(&screen);
    const QList<StatusStrip*> strips = screen.findChildren<StatusStrip*>();
    auto* chart = screen.findChild<HistoryChart*>();
    ASSERT_EQ(strips.size(), 5);
    ASSERT_TRUE(chart);

    // The walk is given the first range toggle to begin from; its first stop is used further down
    // as the widget that follows the ranges.
    const std::vector<test::TabStop> stops = test::tabStops(screen, screen.findChild<CapsuleToggle*>());
    std::vector<QWidget*> keyed(strips.begin(), strips.end());
    keyed.push_back(chart);
    for (QWidget* w : keyed) {
        const auto stop =
            std::find_if(stops.begin(), stops.end(), [&](const test::TabStop& s) { return s.widget == w; });
        // Has to be fatal: the next line reads through the iterator, which must not be the end.
        ASSERT_NE(stop, stops.end()) << test::describe(*w) << " is never reached by Tab";
        EXPECT_GE(stop->changed, 30) << stop->name << " shows no ring where it can be seen";
    }

    const HistoryRange range = model->range();
    const Date start = model->end() - span(range);
    // The index of the cell the picked moment lies in, counted from the start of the range. It
    // reads the moment without checking, so it may be called only while one is picked.
    const auto cell = [&] { return int(std::floor((*model->moment() - start) / bucket(range))); };
    // The middle of cell c in seconds: half a bucket past the cell's start, which is where the
    // keys are expected to land.
    const auto middleOf = [&](int c) { return (start + (c + 0.5) * bucket(range)).secondsSince1970; };
    const int last = cellCount(range) - 1;
    // One strip and the chart stand for both kinds of widget; they go through the same steps on
    // the same model, so the keys must mean the same on each.
    for (QWidget* w : {static_cast<QWidget*>(strips[2]), static_cast<QWidget*>(chart)}) {
        SCOPED_TRACE(test::describe(*w));
        // 100.5 buckets in is the middle of cell 100, far enough from the start that the steps
        // below aren't held there. Left then gives cell 99, and two Rights give 100 and 101.
        model->select(start + 100.5 * bucket(range));
        w->setFocus(Qt::TabFocusReason);
        const auto press = [&](int key) {
            test::pressKey(w, key);
            // Checked after each key because the comparisons that follow read the moment directly.
            ASSERT_TRUE(model->moment());
        };
        press(Qt::Key_Left);
        EXPECT_NEAR(model->moment()->secondsSince1970, middleOf(99), 0.01);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        EXPECT_EQ(cell(), 101);
        press(Qt::Key_End);
        EXPECT_NEAR(model->moment()->secondsSince1970, middleOf(last), 0.01);
        // From the last cell Right has nowhere to go; it must neither leave the range nor wrap
        // round to the first cell.
        press(Qt::Key_Right);
        EXPECT_EQ(cell(), last) << "the end holds";
        press(Qt::Key_Home);
        EXPECT_NEAR(model->moment()->secondsSince1970, middleOf(0), 0.01);
        press(Qt::Key_Left);
        EXPECT_EQ(cell(), 0) << "the start holds";
        // Still shown after all the keys, so picking a moment doesn't take the focus or its ring
        // away.
        EXPECT_TRUE(FocusRing::shown(*w));
    }
    // The strips' marker follows a moment picked on the chart.
    ASSERT_TRUE(strips[0]->moment());
    // The chart's run ended with Home and Left, so the moment is the middle of cell 0. As a
    // fraction of the strip that is half a cell out of last + 1 cells.
    EXPECT_NEAR(*strips[0]->moment(), 0.5 / (last + 1), 1e-9);

    // A resource's name before its strip is reached too, and charts it.
    for (const auto& [name, key, resource] : {std::tuple{"CPU", int(Qt::Key_Return), Resource::cpu},
                                              std::tuple{"Heat", int(Qt::Key_Space), Resource::heat}}) {
        // Matched by accessible name and by being a button, so that another widget with the same
        // name, such as a strip, can't be taken for the button.
        const auto stop = std::find_if(stops.begin(), stops.end(), [&](const test::TabStop& s) {
            return qobject_cast<QAbstractButton*>(s.widget) && s.widget->accessibleName() == name;
        });
        ASSERT_NE(stop, stops.end()) << name << " is never reached by Tab";
        EXPECT_GE(stop->changed, 30) << stop->name << " shows no ring";
        stop->widget->setFocus(Qt::TabFocusReason);
        // CPU is opened with Return and Heat with Space, so both keys have to press the button.
        test::pressKey(stop->widget, key);
        EXPECT_EQ(model->resource(), resource);
    }

    // The ranges are one stop, entered from either side at the range shown.
    ASSERT_FALSE(stops.empty());
    // Used as the way into the ranges from behind: Shift+Tab from it must land on them, and Tab
    // must come back to it.
    QWidget* afterRanges = stops.front().widget;
    for (HistoryRange shown : {HistoryRange::week, HistoryRange::day}) {
        SCOPED_TRACE(std::string(rawValue(shown)));
        model->setRange(shown);
        // Lets the work the range change has posted finish before the focus moves, so the walk
        // meets the toggles in their new state.
        QApplication::processEvents();
        afterRanges->setFocus(Qt::TabFocusReason);
        // A keyboard sends Shift+Tab as Backtab with the Shift modifier still set, so both are
        // passed.
        test::pressKey(afterRanges, Qt::Key_Backtab, Qt::ShiftModifier);
        auto* chip = qobject_cast<CapsuleToggle*>(QApplication::focusWidget());
        ASSERT_TRUE(chip);
        // Entering from behind must land on the toggle of the range shown, not simply on the last
        // one in the row.
        EXPECT_EQ(chip->text().toStdString(), rawValue(shown));
        EXPECT_TRUE(FocusRing::shown(*chip));
        // If the other toggles were stops of their own, Tab from the first or a middle one would
        // land on the next toggle instead of leaving the group.
        test::pressKey(chip, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), afterRanges) << "one stop";
    }
}

// The row texts join the visible columns with bars, so they check the order, the wording and which
// columns are there in one go. The first period is still open: from 11:49 to the fixed noon is 11
// minutes. The last ran from 5:05 to 7:10, which is 2 h 5 min.
TEST(HistoryScreenTest, SampleScreenPicksFromStripsAndChart)
{
    auto model = HistoryFixture::model(Date{novemberNoon});
    HistoryScreen screen(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {912, 900}, "history-screen");
    const std::vector<QString> rows = screen.slowRowTexts();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Memory | Today, 11:49 am – now | 11 min | 38 MB/s spilled to disk | Google Chrome");
    EXPECT_EQ(rows[3], "Disk space | Yesterday, 5:05 – 7:10 pm | 2 h 5 min | 9.4 GB free | No single app");

    auto* strip = screen.findChildren<StatusStrip*>().front();
    click(strip, QPointF(strip->width() * 0.5, 9));
    // The middle of the strip is half of a 24-hour range, 43,200 seconds before its end.
    EXPECT_EQ(model->moment(), model->end() - 43'200);
    auto* chart = screen.findChild<HistoryChart*>();
    ASSERT_TRUE(chart);
    // The chart maps a click through its plot area, not its full width, so the point is worked out
    // from plotRect(). A quarter in is 21,600 seconds after the start, which is 64,800 before the
    // end.
    const QRectF plot = chart->plotRect();
    click(chart, QPointF(plot.left() + plot.width() * 0.25, 50));
    // The plot's edges needn't fall on whole pixels, so the moment is compared to within a second.
    EXPECT_NEAR(model->moment()->secondsSince1970, (model->end() - 64'800).secondsSince1970, 1);

    // The same screen is given a new context without being made again; its rows must drop the
    // column with the worst figure, "38 MB/s spilled to disk", at once.
    screen.setShellContext({.size = ShellSize::compact, .width = 500});
    EXPECT_EQ(screen.slowRowTexts()[0], "Memory | Today, 11:49 am – now | 11 min | Google Chrome");
    EXPECT_FALSE(screen.showsFailure());
    screen.setFailure("SQLite error 26: file is not a database");
    EXPECT_TRUE(screen.showsFailure());
}

// Walks the widgets inside the scroll area, then the parts of each drawn table row, and checks
// that they lie within the width the shell leaves. It goes through the windows without the
// inspector opened by hand, then the two narrower ones with it open.
TEST(HistoryScreenTest, EveryPartLiesInsideTheVisibleAreaFromTheNarrowestWindowUp)
{
    struct Case {
        int window;
        bool inspectorOpen;  // the top bar's toggle, where the inspector isn't docked
    };
    for (const Case c : {Case{720, false}, Case{900, false}, Case{1180, false}, Case{1300, false}, Case{1400, false},
                         Case{720, true}, Case{900, true}}) {
        SCOPED_TRACE(testing::Message() << c.window << (c.inspectorOpen ? " with the inspector open" : ""));
        // The width the window gives the screen, as the shell lays it out.
        const ShellLayout shell = ShellLayout::compute(c.window, AppSection::history, c.inspectorOpen);
        // What is left of the window after the sidebar and, where it shows, the inspector. A
        // docked inspector counts too, so the flag to look at is the computed inspectorShown and
        // not the toggle in the case.
        const int width = c.window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(shell.inspectorWidth) : 0);
        auto model = HistoryFixture::model(Date{novemberNoon});
        HistoryScreen screen(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
        screen.setShellContext({.size = shell.inner, .width = shell.contentWidth});
        render(&screen, {width, 726 - 46}, "history-fit");
        ASSERT_EQ(screen.slowRowTexts().size(), 4u);

        auto* scroll = screen.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QWidget* viewport = scroll->viewport();
        const QWidget* content = scroll->widget();
        EXPECT_LE(content->width(), viewport->width()) << "nothing runs past the right edge";
        int checked = 0;
        for (const QWidget* child : content->findChildren<QWidget*>()) {
            // isVisibleTo() leaves out widgets hidden inside the screen, such as those of another
            // state, whose geometry may be out of date. A widget without width has no edge to
            // check.
            if (!child->isVisibleTo(&screen) || child->width() == 0) continue;
            // A child's own position is relative to its direct parent, which may be nested deep,
            // so it is mapped to the scrolled content first.
            const QRect r(child->mapTo(content, QPoint(0, 0)), child->size());
            EXPECT_GE(r.left(), 0) << child->metaObject()->className();
            // QRect::right() is the last column inside the rectangle, so in a viewport 500 pixels
            // wide the largest allowed value is 499. The same holds for bottom() below.
            EXPECT_LE(r.right(), viewport->width() - 1)
                << child->metaObject()->className() << " "
                << (qobject_cast<const QLabel*>(child) ? qobject_cast<const QLabel*>(child)->text().toStdString()
                                                       : std::string());
            EXPECT_LE(r.bottom(), content->height() - 1) << "the scroll bar reaches it";
            // A one-line text is never narrower than its text.
            if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->wordWrap()) {
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            }
            ++checked;
        }
        // Guards against a pass by default: if the filter above skipped nearly everything, the
        // loop would have proved nothing.
        EXPECT_GT(checked, 40);

        // The table's rows are drawn, not laid out: as tall as the list is,
        // each part of a row inside it and clear of the others.
        auto* list = screen.findChild<SlowPeriodsView*>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->height(), list->contentHeight(list->width()));
        // The cast relies on the list's model being a SlowPeriodsModel itself; a proxy model put
        // in between would make it invalid.
        const auto* lines = static_cast<const SlowPeriodsModel*>(list->model());
        for (const SlowLine& line : lines->rows()) {
            // place() works out a row's rectangles without painting, so with the list's own width
            // and columns it gives the geometry of the row as it is drawn.
            const SlowRowDelegate::Parts parts = SlowRowDelegate::place(line, list->width(), list->columns());
            // The failure messages name parts by their index in this list: 0 is the dot, 1 the
            // type, and so on to 7, the top app's value.
            const std::vector<QRect> shown = {parts.dot,    parts.type,  parts.when,    parts.badge,
                                              parts.lasted, parts.worst, parts.topName, parts.topValue};
            for (std::size_t a = 0; a < shown.size(); ++a) {
                // A part that has no place in this layout comes back as an empty rectangle and has
                // no position to check.
                if (shown[a].isEmpty()) continue;
                EXPECT_GE(shown[a].left(), 0) << line.key << " part " << a;
                EXPECT_LE(shown[a].right(), list->width() - 1) << line.key << " part " << a;
                EXPECT_LE(shown[a].bottom(), parts.height - 1) << line.key << " part " << a;
                // Starting at a + 1 compares each pair once and keeps a part from being compared
                // with itself.
                for (std::size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(shown[a].intersects(shown[b])) << line.key << " parts " << a << " and " << b;
            }
        }
    }
    // The shell's size class and the width both count: regular at 700 keeps its columns but at 500
    // is stacked, while compact stays compact even at 900.
    EXPECT_EQ(HistoryScreen::slowTableLayout(ShellSize::wide, 900), HistoryScreen::SlowLayout::wide);
    EXPECT_EQ(HistoryScreen::slowTableLayout(ShellSize::regular, 700), HistoryScreen::SlowLayout::regular);
    EXPECT_EQ(HistoryScreen::slowTableLayout(ShellSize::compact, 900), HistoryScreen::SlowLayout::compact);
    EXPECT_EQ(HistoryScreen::slowTableLayout(ShellSize::regular, 500), HistoryScreen::SlowLayout::stacked);
}

// The screen scrolls only as far as its content reaches: a history without
// slow periods fits the main window at its default size (1180 by 726) and
// doesn't scroll at all, so the title and the ranges stay; one with four
// scrolls exactly to the end of its last card.
TEST(HistoryScreenTest, ItScrollsNoFurtherThanItsContentReaches)
{
    // Makes a model of three one-minute points, the newest at the fixed noon and the others one
    // and two minutes before it, with no episodes and no apps, so there is no slow period to list.
    const auto fewPoints = [] {
        std::vector<HistoryPoint> points;
        for (int m = 0; m < 3; ++m) {
            HistoryPoint p{.time = Date{novemberNoon - 60.0 * m}, .span = 60};
            p.stats[HistoryMetric::memoryUsed] = Stat{4e9, 4e9, 4e9};
            // Health is set for each resource so that no strip has a strained or problem cell in
            // these minutes.
            for (const Resource r : allCases<Resource>) p.health[r] = Health::ok;
            points.push_back(p);
        }
        return std::make_unique<HistoryModel>(points, std::vector<EpisodeRow>{}, std::vector<MinuteAppRow>{},
                                              Date{novemberNoon}, Date{novemberNoon});
    };
    for (const bool slowPeriods : {false, true}) {
        for (const int window : {720, 900, 1180, 1400}) {
            SCOPED_TRACE(testing::Message() << window << (slowPeriods ? " with slow periods" : " without"));
            const ShellLayout shell = ShellLayout::compute(window, AppSection::history, false);
            const int width = window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(shell.inspectorWidth) : 0);
            auto model = slowPeriods ? HistoryFixture::model(Date{novemberNoon}) : fewPoints();
            HistoryScreen screen(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
            screen.setShellContext({.size = shell.inner, .width = shell.contentWidth});
            render(&screen, {width, 726 - 46}, "history-scroll");
            auto* scroll = screen.findChild<QScrollArea*>();
            ASSERT_TRUE(scroll);
            // The last card's bottom edge, padded as the column is.
            int end = 0;
            // The cards may be nested and in any order, so the lowest bottom edge is looked for,
            // in the content's coordinates. Hidden cards are left out because they take no room.
            for (const Card* card : scroll->widget()->findChildren<Card*>())
                if (card->isVisibleTo(&screen))
                    end = std::max(end, card->mapTo(scroll->widget(), QPoint(0, card->height())).y());
            // Without a visible card the expected reach would be 0 and the comparison below would
            // say nothing about the content.
            ASSERT_GT(end, 0);
            // The furthest the bar should go: with the last card ending at 900, 20 pixels of
            // padding and a viewport 680 high, that is 240. A card ending at 600 gives a negative
            // number, held at 0, which means no scrolling.
            const int reach = std::max(0, end + 20 - scroll->viewport()->height());
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), reach) << "the content ends at " << end + 20;
            if (window == 1180 && !slowPeriods) {
                // The comparison above would also pass if a tall page scrolled to its end; this
                // one demands that at this size there is nothing to scroll.
                EXPECT_EQ(reach, 0) << "everything fits";
            }
        }
    }
}

// The time labels under the strips and under the chart stay inside their
// row and apart at every width and range: a label that doesn't fit is left
// out, never cut or drawn over another; "now" ends the strips' row.
TEST(HistoryScreenTest, TimeLabelsStayWholeAndApartAtEveryWidth)
{
    for (const int window : {720, 900, 1000, 1100, 1180, 1400}) {
        for (const bool inspectorOpen : {false, true}) {
            const ShellLayout shell = ShellLayout::compute(window, AppSection::history, inspectorOpen);
            const int width = window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(shell.inspectorWidth) : 0);
            for (const HistoryRange range : allCases<HistoryRange>) {
                SCOPED_TRACE(testing::Message()
                             << window << (inspectorOpen ? " with the inspector, " : ", ") << rawValue(range));
                auto model = HistoryFixture::model(Date{novemberNoon});
                HistoryScreen screen(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
                screen.setShellContext({.size = shell.inner, .width = shell.contentWidth});
                // Set before rendering, so the labels are laid out for this range from the start.
                model->setRange(range);
                render(&screen, {width, 726 - 46}, "history-axis");
                // Found by its object name, since it is looked up as a plain QWidget and the type
                // alone would match anything.
                auto* axis = screen.findChild<QWidget*>("timeAxis");
                auto* chart = screen.findChild<HistoryChart*>();
                ASSERT_TRUE(axis && chart);
                for (QWidget* row : std::initializer_list<QWidget*>{axis, chart}) {
                    const std::vector<test::DrawnText> texts = test::drawnTexts(row);
                    // Reported as plain failures, so one run lists all the labels that are cut or
                    // overlap and not just the first.
                    for (const std::string& cut : test::cut(texts)) ADD_FAILURE() << "cut: " << cut;
                    for (const std::string& over : test::overlapping(texts)) ADD_FAILURE() << "overlap: " << over;
                    for (const test::DrawnText& t : texts) {
                        // The boxes have fractional coordinates, so half a pixel is allowed at
                        // either edge for rounding.
                        EXPECT_GE(t.box.left(), -0.5) << t.describe();
                        EXPECT_LE(t.box.right(), row->width() + 0.5) << t.describe();
                    }
                }
                const std::vector<test::DrawnText> times = test::drawnTexts(axis);
                // Ranges counted in minutes need only one label. The longer ones must have at
                // least two, as "now" is one of them and a row with nothing else would give no
                // sense of scale.
                EXPECT_GE(times.size(), usesMinutes(range) ? 1u : 2u) << "a time label besides now";
                if (!usesMinutes(range)) {
                    // Labels are listed in the order they are drawn, so the last entry is the one
                    // at the row's end.
                    EXPECT_EQ(times.back().text, "now");
                }
            }
        }
    }
}

// Reads follow the screen being shown: once when it comes on screen, then
// throttled on new revisions while shown, and nothing while hidden.
TEST(HistoryScreenTest, RevisionsReadOnlyWhileShownAndThrottled)
{
    test::ScratchHistory history;
    history.start();
    // The model and the screen read the same history.clock by reference, so moving it once moves
    // time for both.
    HistoryModel model(history.recorder, [&] { return Date{history.clock}; });
    HistoryScreen screen(&model, utcCalendar, [&] { return Date{history.clock}; });
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    // The first revision only sets what later ones are compared with; it doesn't count as news.
    screen.setRevision(3);  // the baseline
    screen.setRevision(4);
    EXPECT_EQ(model.generation(), 0) << "read while never shown";
    screen.show();
    // The count is checked with nothing waited for in between, so it has to go up within show()
    // itself.
    EXPECT_EQ(model.generation(), 1);
    // Four seconds after the read a new revision is still held back; one second more makes five,
    // and the next revision is read.
    history.clock += 4;
    screen.setRevision(5);
    EXPECT_EQ(model.generation(), 1);
    history.clock += 1;
    screen.setRevision(6);
    EXPECT_EQ(model.generation(), 2);
    screen.hide();
    // Far longer than the throttle, so only being hidden can explain why revision 7 isn't read.
    history.clock += 600;
    screen.setRevision(7);
    EXPECT_EQ(model.generation(), 2) << "read while hidden";
    screen.show();
    // Showing the screen reads at once, without waiting for yet another revision.
    EXPECT_EQ(model.generation(), 3);
    history.settle();
}

// The slow periods are measured to "now" and dated in the calendar of the
// moment the screen last read or came on screen, not those it was made with.
TEST(HistoryScreenTest, NowAndTheCalendarAreTakenAgainWhenShown)
{
    auto model = HistoryFixture::model(Date{novemberNoon});
    double now = novemberNoon;
    Calendar calendar = utcCalendar;
    // Both arguments are functions that capture the locals by reference, so the changes made below
    // reach the screen without making a new one.
    HistoryScreen screen(
        model.get(), [&] { return calendar; }, [&] { return Date{now}; });
    screen.setShellContext({.size = ShellSize::compact, .width = 500});
    render(&screen, {912, 900}, "history-clock");
    EXPECT_EQ(screen.slowRowTexts()[0], "Memory | Today, 11:49 am – now | 11 min | Google Chrome");
    // The changes are made while the screen is hidden: it is coming on screen again that has to
    // pick them up.
    screen.hide();
    now += 3'600;
    // Needs the time zone data of that name on the machine, since the result is used without a
    // check.
    calendar = *Calendar::named("Pacific/Auckland");
    screen.show();
    // Auckland is 13 hours ahead of UTC in November, so 11:49 am becomes 12:49 am on the next
    // date. An hour later it is 2:00 am there, which makes that date "Today" and the period 1 h 11
    // min long.
    EXPECT_EQ(screen.slowRowTexts()[0], "Memory | Today, 12:49 am – now | 1 h 11 min | Google Chrome");
}

// The fixture comes with a moment already picked, so the panel starts with the apps. Changing to
// the week drops that moment, and the prompt takes their place.
TEST(HistoryInspectorTest, ShowsTheSamplesBusiestApps)
{
    auto model = HistoryFixture::model(Date{novemberNoon});
    HistoryInspector inspector(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
    render(&inspector, {268, 900}, "history-inspector");
    EXPECT_EQ(inspector.content().body, HistoryInspectorContent::Body::apps);
    model->setRange(HistoryRange::week);
    EXPECT_EQ(inspector.content().body, HistoryInspectorContent::Body::prompt);
}

// Without a moment the prompt fills the panel, its title and message drawn
// whole; a pick replaces it with the moment's apps, and leaving the range
// brings it back.
TEST(HistoryInspectorTest, ThePromptFillsThePanelWithItsMessage)
{
    auto model = HistoryFixture::model(Date{novemberNoon});
    HistoryInspector inspector(model.get(), utcCalendar, [] { return Date{novemberNoon}; });
    model->setRange(HistoryRange::week);
    render(&inspector, {268, 726}, "history-inspector-prompt");
    ASSERT_EQ(inspector.content().body, HistoryInspectorContent::Body::prompt);
    auto* prompt = inspector.findChild<EmptyState*>();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->isVisible());
    // The prompt covers the whole panel except the leftmost column of pixels.
    EXPECT_EQ(prompt->geometry(), inspector.rect().adjusted(1, 0, 0, 0)) << "the prompt fills the panel";
    const std::vector<test::DrawnText> texts = test::drawnTexts(&inspector);
    for (const std::string& cut : test::cut(texts)) ADD_FAILURE() << "cut: " << cut;
    // A wrapped message is drawn in several pieces, one for each line. Trimmed and joined with
    // single spaces they give back the sentence, so a missing or cut line shows up as a
    // difference.
    QStringList drawn;
    for (const test::DrawnText& t : texts) drawn << t.text.trimmed();
    EXPECT_EQ(drawn.join(' ').toStdString(),
              std::string(HistoryInspectorContent::promptTitle) + " " + HistoryInspectorContent::promptMessage);

    model->setRange(HistoryRange::day);
    // An hour before the fixed noon lies well inside the day's range, so the pick holds.
    model->select(Date{novemberNoon - 3'600});
    QApplication::processEvents();
    EXPECT_NE(inspector.content().body, HistoryInspectorContent::Body::prompt);
    EXPECT_FALSE(prompt->isVisible());
    model->setRange(HistoryRange::week);
    // Checked without running the event loop, so the prompt has to come back within setRange()
    // itself.
    EXPECT_TRUE(prompt->isVisible());
}

TEST(AlertsScreenTest, SampleListGroupsByDayAndMarksUnread)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    AlertsScreen screen(model.get(), utcCalendar, true, [] { return Date{novemberNoon}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 726}, "alerts-screen");
    const std::vector<QString> lines = screen.lineTexts();
    // Fatal, because the lines are read by index below.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Today");
    EXPECT_EQ(lines[1], "11:48 am | Memory | Your computer is slow because memory is full | unread");
    EXPECT_EQ(lines[2], "8:48 am | CPU | Your computer is slow because the CPU is maxed out | unread");
    EXPECT_FALSE(lines[3].endsWith("unread"));
    EXPECT_EQ(screen.state(), AlertsScreen::State::list);
    screen.setFailure("x");
    // A failure takes precedence over the list, although the model still holds its alerts.
    EXPECT_EQ(screen.state(), AlertsScreen::State::failure);
}

// The list says what it holds: the notifications sent, or on a copy that
// sends none (only the installed application does) the alerts it recorded;
// so does the empty list.
TEST(AlertsScreenTest, ItsWordsSayWhetherThisCopySendsNotifications)
{
    // Kept apart from the cases because it is also looked for where it must not appear.
    const char* sentTitle = "Every notification Lumetry has sent";
    struct Case {
        bool sends;
        const char* subtitle;
        const char* empty;
    };
    const Case cases[] = {
        {true, sentTitle,
         "Lumetry tells you when something stays red for two minutes. Each notification it sends will be listed "
         "here."},
        {false,
         "Every alert Lumetry has recorded. This copy doesn't send notifications: only the installed application "
         "does.",
         "Lumetry records an alert when something stays red for two minutes. Each one will be listed here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sends ? "sends" : "doesn't send");
        auto listed = AlertsFixture::model(Date{novemberNoon});
        // A model with no alerts, made from rows rather than a recorder, so the empty state shows
        // without a read to wait for.
        AlertsModel none(std::vector<AlertRow>{}, {});
        // Each model gets a screen of its own, so no words can be left over from the case before.
        for (AlertsModel* model : {listed.get(), &none}) {
            AlertsScreen screen(model, utcCalendar, true, [] { return Date{novemberNoon}; });
            screen.setSendsNotifications(c.sends);
            screen.setShellContext({.size = ShellSize::wide, .width = 1180});
            render(&screen, {1180, 726}, c.sends ? "alerts-sent" : "alerts-recorded");
            QStringList drawn;
            for (const test::DrawnText& t : test::drawnTexts(&screen)) drawn << t.text.trimmed();
            // The empty message wraps and is drawn in pieces, so it is looked for in the joined
            // text. The subtitle has to appear as one whole piece.
            const QString all = drawn.join(' ');
            if (model == &none) {
                EXPECT_EQ(screen.state(), AlertsScreen::State::empty);
                EXPECT_TRUE(all.contains(c.empty)) << all.toStdString();
            } else {
                EXPECT_TRUE(drawn.contains(c.subtitle)) << all.toStdString();
            }
            // Of the four combinations only one may show this title: the copy that sends, with
            // alerts listed.
            EXPECT_EQ(all.contains(sentTitle), c.sends && model != &none) << all.toStdString();
        }
    }
}

// Day labels are painted by the list, so a colour kept from when they were made would survive a
// change of appearance. The test looks at one pixel of the "Today" row before and after the
// change, with the same screen.
TEST(AlertsScreenTest, DayRowsFollowTheAppearanceWithoutARebuild)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    // Held in an optional so that the light scheme can be ended before the dark one begins, while
    // the screen lives on.
    std::optional<Theme::ScopedScheme> light(std::in_place, Theme::Scheme::light);
    AlertsScreen screen(model.get(), utcCalendar, true, [] { return Date{novemberNoon}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 726}, "alerts-day-light");
    ASSERT_EQ(screen.lineTexts()[0], "Today");
    AlertsListView* list = screen.list();
    const QRect today = list->visualRect(list->model()->index(0, 0));
    ASSERT_FALSE(today.isEmpty());
    // Twenty pixels in from the row's right edge, away from where the label's text starts, so the
    // pixel shows the background. It is mapped to the screen because the whole screen is grabbed.
    const QPoint inside = list->viewport()->mapTo(&screen, QPoint(today.right() - 20, today.center().y()));
    // Lightness runs from 0 to 255, and the wide gap between 200 and 80 leaves room to adjust the
    // colours without touching the test.
    EXPECT_GT(screen.grab().toImage().pixelColor(inside).lightness(), 200);
    light.reset();
    const Theme::ScopedScheme dark(Theme::Scheme::dark);
    // grab() paints afresh, and no events are handled after the switch, so the row must take its
    // colour from the current scheme as it is painted.
    EXPECT_LT(screen.grab().toImage().pixelColor(inside).lightness(), 80);
}

// The key tells which alert a line shows whatever its row, so it can be compared across a refresh
// that moves or replaces lines.
QString keyOf(const QModelIndex& index) { return index.data(AlertsListModel::KeyRole).toString(); }

// Sends a key press directly to the widget, without a release or modifiers; the list has moved by
// the time this returns.
void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

// Down and Up walk the alerts and pass over the day labels; a read that
// changes lines around it (the day labels move at midnight) keeps the
// selected alert selected and current.
TEST(AlertsScreenTest, KeysMoveThroughAlertsAndARefreshKeepsTheSelection)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    double now = novemberNoon;
    AlertsScreen screen(model.get(), utcCalendar, true, [&] { return Date{now}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 726}, "alerts-keys");
    AlertsListView* list = screen.list();
    const std::vector<QString> lines = screen.lineTexts();
    ASSERT_EQ(lines[0], "Today");
    // The first alert under the second day label, and the alert above that label.
    int secondDay = -1;
    // An alert's line joins its parts with " | " and a day label has none, which tells them apart.
    // The search starts at 1 to pass the first label and stops at the next one.
    for (int i = 1; i < int(lines.size()) && secondDay < 0; ++i)
        if (!lines[std::size_t(i)].contains(" | ")) secondDay = i;
    // More than 1, so that at least one alert lies between the two labels; Up needs it to land on.
    ASSERT_GT(secondDay, 1);
    ASSERT_LT(secondDay + 1, int(lines.size()));

    list->setFocus();
    press(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1) << "the first alert, not the day label";
    // The last alert of the first day. From here Down has to skip the label at secondDay and land
    // on secondDay + 1, and Up has to make the same jump back.
    list->setCurrentIndex(list->model()->index(secondDay - 1, 0));
    press(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), secondDay + 1) << "past the day label";
    press(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), secondDay - 1);
    // Leaves the selection on the alert just under the second label, beside a line that changes at
    // midnight.
    press(list, Qt::Key_Down);
    ASSERT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    const QString picked = keyOf(list->currentIndex());
    EXPECT_EQ(keyOf(list->selectionModel()->selectedIndexes()[0]), picked);

    // A whole day on, "Today" becomes "Yesterday". Nothing tells the screen so: it has to notice
    // by itself, hence the wait of up to ten seconds.
    now += 86'400;
    ASSERT_TRUE(waitFor([&] { return screen.lineTexts()[0] == "Yesterday"; }, 10'000));
    EXPECT_EQ(keyOf(list->currentIndex()), picked);
    // Exactly one, so the refresh neither drops the selection nor leaves a second line selected.
    ASSERT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(keyOf(list->selectionModel()->selectedIndexes()[0]), picked);
    press(list, Qt::Key_Down);
    // The kept alert is still at secondDay + 1, so Down goes to secondDay + 2. A refresh that
    // reset the list's own current line would start again from the top.
    EXPECT_EQ(list->currentIndex().row(), secondDay + 2) << "keys go on from the kept line";
}

// The list is as tall as its lines at any width down to the compact window,
// where the lasted column moves under the status and the header goes.
TEST(AlertsScreenTest, TheListFitsItsLinesAtEveryWidth)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    AlertsScreen screen(model.get(), utcCalendar, true, [] { return Date{novemberNoon}; });
    // Compact is tried at two widths, as its lines may need more height when narrower. The same
    // screen goes through all four, so it also has to leave the wider layout behind.
    for (const auto& [size, width] : {std::pair{ShellSize::wide, 1180}, std::pair{ShellSize::regular, 900},
                                      std::pair{ShellSize::compact, 560}, std::pair{ShellSize::compact, 500}}) {
        screen.setShellContext({.size = size, .width = double(width)});
        render(&screen, {width, 726}, "alerts-width");
        AlertsListView* list = screen.list();
        EXPECT_EQ(list->compact(), size == ShellSize::compact);
        // Layouts settle over a few passes of the event loop.
        EXPECT_TRUE(waitFor([&] { return list->height() == list->contentHeight(list->width()); }, 2'000)) << width;
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        // bottom() is the last row of pixels inside the rectangle, so one is added: a line whose
        // bottom is 719 ends a list 720 pixels high. Any difference would be a gap below the last
        // line or a line cut off.
        EXPECT_EQ(list->visualRect(last).bottom() + 1, list->height()) << width;
        EXPECT_LE(list->mapTo(&screen, QPoint(list->width(), 0)).x(), width - 20) << "inside the padding";
        // Taken again here because render() took its picture before the layout settled, and under
        // one name for all the widths.
        if (const char* folder = std::getenv("LUMETRY_SHOTS"))
            screen.grab().save(QString::fromUtf8(folder) + QStringLiteral("/alerts-width-%1.png").arg(width));
    }
}

// The list does not scroll by itself: the wheel over it scrolls the column,
// and a line reached by keys is brought into view.
TEST(AlertsScreenTest, TheColumnScrollsOverTheList)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    AlertsScreen screen(model.get(), utcCalendar, true, [] { return Date{novemberNoon}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    // Only 300 pixels high, so the column has to overflow; the check of the scroll bar's maximum
    // below makes sure that it does.
    render(&screen, {1180, 300}, "alerts-short");
    AlertsListView* list = screen.list();
    auto* column = screen.findChild<QScrollArea*>();
    ASSERT_NE(column, nullptr);
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0);
    const QPointF at(list->viewport()->width() / 2.0, 10);
    // An angle of -120 is one notch of a usual wheel towards the user, which scrolls down.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the list's viewport, where a real wheel event over the list arrives. It reaches the
    // column only if the list leaves it unaccepted and it passes on to the parents.
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(column->verticalScrollBar()->value(), 0);

    // Back to the top, so that the last line is out of view again and only making it current can
    // bring it in.
    column->verticalScrollBar()->setValue(0);
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    list->setCurrentIndex(last);
    // visualRect() is in the coordinates of the list's own viewport; it is moved into the column's
    // viewport, which is the area that can be seen.
    const QRect shown = list->visualRect(last).translated(list->viewport()->mapTo(column->viewport(), QPoint()));
    EXPECT_TRUE(column->viewport()->rect().contains(shown)) << "the current line is scrolled into view";
}

// The scratch history made with false ends up with an empty list here. Until the first read is
// back the screen stays in the list state, so it doesn't claim that there are no alerts before it
// knows.
TEST(AlertsScreenTest, NoAlertsOnceLoadedAndNewUnreadReadsAgain)
{
    test::ScratchHistory history(false);
    history.start();
    AlertsModel model(history.recorder);
    AlertsScreen screen(&model, utcCalendar, true, [&] { return Date{history.clock}; });
    EXPECT_EQ(screen.state(), AlertsScreen::State::list);  // before the first read
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.show();
    history.settle();
    EXPECT_EQ(screen.state(), AlertsScreen::State::empty);
    // The first count is the baseline and the rise to 2 is the news. What the read brings back
    // decides the state, not the count passed in, so the screen stays empty.
    screen.setUnread(0);
    screen.setUnread(2);
    history.settle();
    EXPECT_EQ(screen.state(), AlertsScreen::State::empty);
    EXPECT_EQ(history.recorder->unreadAlerts(), 0);  // marked read again
}

// New alerts while the screen is hidden stay unread until it is shown again.
TEST(AlertsScreenTest, AHiddenScreenMarksNothingReadUntilShown)
{
    test::ScratchHistory history;
    history.start();
    // Makes sure there is something to mark read; with a count of 0 the checks below would pass
    // whatever the screen did.
    ASSERT_EQ(history.recorder->unreadAlerts(), 1);
    AlertsModel model(history.recorder);
    AlertsScreen screen(&model, utcCalendar, true, [&] { return Date{history.clock}; });
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.setUnread(1);  // the baseline
    screen.setUnread(2);
    history.settle();
    EXPECT_EQ(history.recorder->unreadAlerts(), 1) << "marked read by a screen never shown";
    // The hidden screen didn't read at all, which is more than leaving the alerts unmarked.
    EXPECT_FALSE(model.loaded());
    screen.show();
    // Marking as read follows the screen being shown, so its effect on the recorder is checked
    // only once the work has settled.
    history.settle();
    EXPECT_EQ(history.recorder->unreadAlerts(), 0);
    EXPECT_TRUE(model.loaded());
}

// While the screen stays open, an open alert's "lasted" and the day labels
// follow the clock; a new calendar shows at the next visit.
TEST(AlertsScreenTest, TimesFollowTheClockWhileShown)
{
    auto model = AlertsFixture::model(Date{novemberNoon});
    double now = novemberNoon;
    Calendar calendar = utcCalendar;
    AlertsScreen screen(
        model.get(), [&] { return calendar; }, true, [&] { return Date{now}; });
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 726}, "alerts-clock");
    // The first alert must still be open, as only then does its "lasted" grow with the clock.
    ASSERT_FALSE(model->rows()[0].cleared);
    const QString lasted = screen.lastedTexts()[0];
    EXPECT_EQ(screen.lineTexts()[0], "Today");

    now += 3'600;
    EXPECT_TRUE(waitFor([&] { return screen.lastedTexts()[0] != lasted; }, 10'000));
    // The expected text is worked out from the alert's own start and the moved clock, so the shown
    // time must be the full span since then and not the old text plus an hour.
    EXPECT_EQ(screen.lastedTexts()[0].toStdString(), Format::elapsed(now - model->rows()[0].started.secondsSince1970));
    now += 86'400;
    EXPECT_TRUE(waitFor([&] { return screen.lineTexts()[0] == "Yesterday"; }, 10'000));

    // The new calendar is set while the screen is hidden, since a change of calendar is taken up
    // on the next show.
    screen.hide();
    calendar = *Calendar::named("Pacific/Auckland");
    screen.show();
    // 11:48 am UTC is 12:48 am in Auckland, 13 hours ahead. The alert is still listed first and
    // still marked unread after the day's change and the second visit.
    EXPECT_EQ(screen.lineTexts()[1], "12:48 am | Memory | Your computer is slow because memory is full | unread");
}

// The report is made from a fixture and the live tips are set before it is rendered. A failure
// then replaces the report state, although the model still holds its report.
TEST(ReportScreenTest, SampleReportAndItsStates)
{
    auto model = ReportFixture::model(Date{novemberNoon}, utcCalendar);
    ReportScreen screen(model.get());
    screen.setLiveTips({HistoryCapture::lowPowerTip});
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 900}, "report-screen");
    EXPECT_EQ(screen.state(), ReportText::State::report);
    screen.setFailure("x");
    EXPECT_EQ(screen.state(), ReportText::State::failure);
}

// With the keyboard on a report line, its ring goes round the line: on
// every side of its text and over none of it, the first and last lines of
// each card included, and inside the line's own item, which is what a move
// of the keyboard repaints (a ring reaching into the next line's item was
// left cut off there).
TEST(ReportScreenTest, TheKeyboardsRingGoesRoundALineClearOfItsText)
{
    auto model = ReportFixture::model(Date{novemberNoon}, utcCalendar);
    ReportScreen screen(model.get());
    screen.setLiveTips({HistoryCapture::lowPowerTip, "Close the tabs you are not using"});
    screen.setShellContext({.size = ShellSize::wide, .width = 1180});
    render(&screen, {1180, 900}, "report-screen-ring");
    QApplication::setActiveWindow(&screen);
    const QList<ReportListView*> lists = screen.findChildren<ReportListView*>();
    // A fixed count, so a list that is missing can't slip through the loop unchecked.
    ASSERT_EQ(lists.size(), 5);
    for (ReportListView* list : lists) {
        const int rows = list->model()->rowCount();
        ASSERT_GT(rows, 0);
        // The first, middle and last line. The set drops repeats, so a list of one line is checked
        // once, at 0, and one of five lines at 0, 2 and 4.
        for (const int row : std::set<int>{0, rows / 2, rows - 1}) {
            SCOPED_TRACE(list->accessibleName().toStdString() + ", line " + std::to_string(row));
            const QModelIndex index = list->model()->index(row, 0);
            list->setCurrentIndex(index);
            list->setFocus(Qt::TabFocusReason);
            // Tells the ring that the keyboard moved the current line, so it is drawn as it would
            // be after an arrow key.
            FocusRing::keyboardMoved(*list);
            QApplication::processEvents();
            ASSERT_TRUE(FocusRing::shown(*list));
            // The line is grabbed with the focus and again without it, its current index
            // unchanged, so the pixels that differ are taken to be the ring's.
            const QImage ringed = list->grab().toImage();
            list->clearFocus();
            QApplication::processEvents();
            const QImage plain = list->grab().toImage();
            // The line's texts, and the room they take together.
            const QRect item = list->visualRect(index).translated(list->viewport()->pos());
            std::vector<QRectF> boxes;
            QRectF text;
            for (const test::DrawnText& t : test::drawnTexts(list)) {
                // The texts of the whole list are returned; only those that touch this line count.
                if (!QRectF(item).intersects(t.box)) continue;
                boxes.push_back(t.box);
                // The rectangle starts out null, and uniting a null one with a box gives that box,
                // so the first text needs no special case.
                text = text.united(t.box);
            }
            ASSERT_FALSE(boxes.empty());
            int ring = 0, overText = 0, outside = 0;
            bool above = false, below = false, before = false, after = false;
            for (int y = 0; y < ringed.height(); ++y)
                for (int x = 0; x < ringed.width(); ++x) {
                    // Compares image pixels with widget coordinates one to one, which holds at a
                    // device pixel ratio of 1.
                    if (ringed.pixel(x, y) == plain.pixel(x, y)) continue;
                    ++ring;
                    // The middle of the pixel, so a text box ending at a fractional coordinate
                    // claims only the pixels it covers by half or more in each direction.
                    const QPointF at(x + 0.5, y + 0.5);
                    overText +=
                        std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& b) { return b.contains(at); });
                    outside += !item.contains(QPoint(x, y));
                    // Each flag is set once a changed pixel lies beyond that side of the text; all
                    // four together mean the ring goes round it and isn't just a bar at one edge.
                    above |= at.y() < text.top();
                    below |= at.y() > text.bottom();
                    before |= at.x() < text.left();
                    after |= at.x() > text.right();
                }
            // Without enough changed pixels the two zero counts below would hold for a ring that
            // isn't drawn at all.
            EXPECT_GE(ring, 40) << "a ring is drawn";
            EXPECT_EQ(overText, 0) << "pixels of the ring over the line's text";
            EXPECT_EQ(outside, 0) << "pixels of the ring outside the line's item";
            EXPECT_TRUE(above && below && before && after) << "round the text: above " << above << ", below " << below
                                                           << ", before " << before << ", after " << after;
        }
    }
}

// The texts a report line must show whole: its title, each figure's value
// and words, a cause's resource and time, a change's words and times.
std::vector<QString> wholeTexts(const ReportLine& line)
{
    std::vector<std::string> texts;
    switch (line.kind) {
        case ReportLine::Kind::slow:
            texts.push_back(line.title);
            // The figure and its words are added separately because each is compared with one
            // drawn piece of text. A line with both figures needs all four, and one with neither
            // must say "Nothing slow".
            if (!line.problemText.empty()) texts.insert(texts.end(), {line.problemText, "slowing your computer"});
            if (!line.strainText.empty()) texts.insert(texts.end(), {line.strainText, "getting busy"});
            if (line.problemText.empty() && line.strainText.empty()) texts.push_back("Nothing slow");
            break;
        case ReportLine::Kind::cause: texts = {line.title, line.tag, line.trailing}; break;
        case ReportLine::Kind::change: texts = {line.title, line.label, line.trailing}; break;
        case ReportLine::Kind::tip:
        // Tips and notes ask for nothing here: they may wrap, and a wrapped text is drawn in
        // pieces that wouldn't equal the whole. The check for cut texts still covers them.
        case ReportLine::Kind::note: break;
    }
    std::vector<QString> out;
    for (const std::string& t : texts) out.push_back(QString::fromStdString(t));
    return out;
}

// The cards hold lists of drawn lines; when a read brings more lines, each
// card grows to hold them and the ones below make way, at every shell width.
// Every text a line draws is drawn whole, inside its card and over no other:
// where a line is too narrow, its parts move under each other.
TEST(ReportScreenTest, CardsGrowWithTheirLinesAndNeverOverlap)
{
    for (const int window : {720, 900, 1000, 1100, 1180, 1400}) {
        SCOPED_TRACE(window);
        // The width the window gives the screen, as the shell lays it out.
        const ShellLayout shell = ShellLayout::compute(window, AppSection::report, false);
        const int width = window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(shell.inspectorWidth) : 0);
        auto model = ReportFixture::model(Date{novemberNoon}, utcCalendar);
        ReportScreen screen(model.get());
        screen.setShellContext({.size = shell.inner, .width = shell.contentWidth});
        render(&screen, {width, 700}, "report-fit");
        // Given after the first render on purpose, so the card that holds the tips must grow from
        // a layout already settled. The third is long enough to wrap in a narrow card.
        screen.setLiveTips({HistoryCapture::lowPowerTip, "Close the tabs you are not using",
                            "A long tip that wraps onto a second line where the card is narrow, as tips do "
                            "when they explain something at length"});
        auto* scroll = screen.findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        const QWidget* content = scroll->widget();
        // True once the lists are as tall as their lines need at their present width. The width
        // may change while the layout settles, so the needed height is asked for anew on each try.
        auto settled = [&] {
            for (const ReportListView* list : screen.findChildren<ReportListView*>())
                if (list->height() != list->contentHeight(list->width())) return false;
            return true;
        };
        EXPECT_TRUE(waitFor(settled, 2'000));
        // Repeats the condition list by list, so that a failure names the list and both heights,
        // which the wait alone can't do.
        for (const ReportListView* list : screen.findChildren<ReportListView*>())
            EXPECT_EQ(list->height(), list->contentHeight(list->width())) << list->accessibleName().toStdString();
        const QList<Card*> cards = content->findChildren<Card*>();
        ASSERT_EQ(cards.size(), 5);
        for (qsizetype a = 0; a < cards.size(); ++a) {
            const QRect ra(cards[a]->mapTo(content, QPoint(0, 0)), cards[a]->size());
            EXPECT_LE(ra.bottom(), content->height() - 1) << "the scroll bar reaches it";
            EXPECT_LE(ra.right(), scroll->viewport()->width() - 1);
            // Cards are compared in pairs, in the coordinates of the scrolled content, so those
            // outside the visible part count as well.
            for (qsizetype b = a + 1; b < cards.size(); ++b)
                EXPECT_FALSE(ra.intersects(QRect(cards[b]->mapTo(content, QPoint(0, 0)), cards[b]->size())));
        }
        for (Card* card : cards) {
            const std::vector<test::DrawnText> texts = test::drawnTexts(card);
            for (const std::string& cut : test::cut(texts)) ADD_FAILURE() << "cut: " << cut;
            for (const std::string& over : test::overlapping(texts)) ADD_FAILURE() << "overlap: " << over;
            for (const ReportListView* list : card->findChildren<ReportListView*>()) {
                // Asks the model for the lines that should be there and then looks for their texts
                // among the drawn ones, so a line left out altogether is found too.
                const auto* lines = static_cast<const ReportLinesModel*>(list->model());
                for (const ReportLine& line : lines->rows())
                    for (const QString& text : wholeTexts(line))
                        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                                [&](const test::DrawnText& t) { return t.text == text; }))
                            << "not drawn: \"" << text.toStdString() << "\" of " << line.lineText();
            }
        }
        const std::vector<QString> lines = screen.lineTexts();
        ASSERT_FALSE(lines.empty());
        // The last tip given is the last line of the report, unshortened, so tips keep their order
        // and stay whole in the line texts.
        EXPECT_EQ(lines.back().toStdString(),
                  "A long tip that wraps onto a second line where the card is narrow, as tips do when they explain "
                  "something at length");
    }
}

// Like History: reads while shown only, once a minute at most, and once on show.
TEST(ReportScreenTest, RevisionsReadOnlyWhileShown)
{
    test::ScratchHistory history;
    history.start();
    ReportModel model(history.recorder, utcCalendar, [&] { return Date{history.clock}; });
    ReportScreen screen(&model);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    // Negative until the first read, which is how the check below tells that nothing has been
    // read.
    const auto lastRead = [&] { return model.lastReload().secondsSince1970; };
    screen.setRevision(1);  // the baseline
    screen.setRevision(2);
    EXPECT_LT(lastRead(), 0) << "read while never shown";
    screen.show();
    EXPECT_EQ(lastRead(), history.clock);
    // At 59 seconds the revision is held back and the time of the last read stays; at exactly 60
    // the next one is read, so the limit itself counts as long enough.
    history.clock += 59;
    screen.setRevision(3);
    EXPECT_EQ(lastRead(), history.clock - 59);
    history.clock += 1;
    screen.setRevision(4);
    EXPECT_EQ(lastRead(), history.clock);
    screen.hide();
    history.clock += 600;
    screen.setRevision(5);
    // The last read still lies 600 seconds back, although the wait was ten times the limit, so it
    // is being hidden that holds the read back.
    EXPECT_EQ(lastRead(), history.clock - 600) << "read while hidden";
    screen.show();
    EXPECT_EQ(lastRead(), history.clock);
    history.settle();
}

// Builds the ready-made sample views in both schemes and renders them. Only the history view's
// size is compared; the other two just have to render without trouble.
TEST(HistoryCaptureTest, SampleViewsRenderAtTheirSizes)
{
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        // Ends with each turn of the loop. It is declared before the views so that they are
        // destroyed while their scheme is still in force.
        Theme::ScopedScheme scoped(scheme);
        const char* suffix = scheme == Theme::Scheme::light ? "light" : "dark";
        // The sample comes back as a plain pointer that the caller owns, so it is put into a
        // unique_ptr at once.
        std::unique_ptr<QWidget> history(HistoryCapture::historySample(Date{novemberNoon}, utcCalendar));
        EXPECT_EQ(render(history.get(), {1180, 900}, (std::string("history-") + suffix).c_str()).size(),
                  QSize(1180, 900));
        std::unique_ptr<QWidget> report(HistoryCapture::reportSample(Date{novemberNoon}, utcCalendar));
        render(report.get(), {1180, 900}, (std::string("report-") + suffix).c_str());
        std::unique_ptr<QWidget> alerts(HistoryCapture::alertsSample(Date{novemberNoon}, utcCalendar));
        render(alerts.get(), {1180, 726}, (std::string("alerts-") + suffix).c_str());
    }
}

}  // namespace
}  // namespace lumetry
