#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

#include <gtest/gtest.h>

#include "app/kit/EmptyState.h"
#include "app/kit/Sparkline.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/live/ManualClock.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/MonitorListModel.h"
#include "app/monitor/MonitorListView.h"
#include "app/monitor/MonitorScreen.h"
#include "app/monitor/MonitorText.h"
#include "app/monitor/StatTile.h"
#include "app/section/ShellState.h"
#include "app/shell/ShellLayout.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/kit/MenuRun.h"

using namespace lumetry;

namespace {

struct ScreenFixture {
    std::unique_ptr<LiveModel> live = MonitorFixture::model(Date{1'800'000'000.0});
    ShellState shell;
    AppQuitter quitter{AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return false; }}};
};

int count(const MonitorListModel& m, MonitorRow::Kind kind)
{
    int n = 0;
    for (const MonitorRow& r : m.rows()) n += r.kind == kind;
    return n;
}

}  // namespace

TEST(MonitorScreenTest, EmptyStateBeforeTheFirstReading)
{
    ScreenFixture f;
    LiveModel empty(std::vector<Snapshot>{});
    MonitorScreen screen(empty, f.shell, f.quitter);
    EXPECT_TRUE(screen.showsEmptyState());
    EXPECT_EQ(screen.listModel().rowCount(), 0);
    // What the empty state hides is made once a reading comes, not for a first frame that can't show it.
    EXPECT_TRUE(screen.findChildren<StatTile*>().isEmpty());
    EXPECT_TRUE(screen.findChildren<MonitorListView*>().isEmpty());
    EXPECT_TRUE(screen.findChildren<QAbstractButton*>().isEmpty());
}

// With the window closed the live model keeps reading; a hidden screen leaves
// its rows alone and catches up when it shows again.
TEST(MonitorScreenTest, AHiddenScreenCatchesUpWhenShown)
{
    ScreenFixture f;
    double now = 1'800'000'000.0;
    auto clock = std::make_shared<test::ManualClock>();
    LiveModel::Services services;
    services.read = [&] {
        SystemSample s(Date{now += 2});
        s.physicalMemoryBytes = 16ull << 30;
        s.pageSize = 4096;
        s.coreCount = 8;
        s.processes = {
            ProcessSample{.pid = 42, .name = "hog", .path = "/opt/hog/bin/hog", .footprintBytes = 1ull << 30}};
        return s;
    };
    services.notify = [](const std::string&, const std::string&) {};
    services.clock = clock;
    LiveModel live(std::move(services));
    MonitorScreen screen(live, f.shell, f.quitter);
    ASSERT_TRUE(screen.showsEmptyState());

    ASSERT_TRUE(waitFor([&] { return !live.reading(); }, 10000));
    ASSERT_TRUE(clock->runFirstPending());
    ASSERT_TRUE(waitFor([&] { return live.snapshot().has_value() && !live.reading(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.showsEmptyState());
    EXPECT_EQ(screen.listModel().rowCount(), 0);

    screen.show();
    EXPECT_FALSE(screen.showsEmptyState());
    EXPECT_GT(screen.listModel().rowCount(), 0);
    EXPECT_EQ(screen.findChildren<StatTile*>().size(), 4);
    EXPECT_EQ(screen.findChildren<MonitorListView*>().size(), 1);
}

TEST(MonitorScreenTest, ListsEveryAppGroupedWithTheLeadSelected)
{
    ScreenFixture f;
    MonitorScreen screen(*f.live, f.shell, f.quitter);
    EXPECT_FALSE(screen.showsEmptyState());
    const MonitorListModel& m = screen.listModel();
    EXPECT_EQ(count(m, MonitorRow::Kind::app), int(f.live->snapshot()->apps.size()));
    EXPECT_EQ(count(m, MonitorRow::Kind::remainder), f.live->snapshot()->systemRemainderBytes > 0 ? 1 : 0);
    // Nothing clicked: the lead problem's first app is selected.
    const std::string lead = f.live->verdict()->lead()->contributors.front().appID;
    EXPECT_TRUE(m.row(m.rowOfApp(lead)).selected);

    const std::string other =
        m.rows().back().kind == MonitorRow::Kind::app ? m.rows().back().app.id : m.row(m.rowCount() - 2).app.id;
    emit screen.listView().appClicked(other);
    EXPECT_EQ(f.shell.selectedAppID(), other);
    EXPECT_TRUE(m.row(m.rowOfApp(other)).selected);
    EXPECT_FALSE(m.row(m.rowOfApp(lead)).selected);
}

TEST(MonitorScreenTest, SearchAndSortKeepTheScrollPlace)
{
    ScreenFixture f;
    MonitorScreen screen(*f.live, f.shell, f.quitter);
    screen.resize(900, 320);
    screen.show();
    spin(20);
    QScrollBar* bar = screen.listView().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    screen.refresh();
    f.shell.setSelectedAppID(std::string("nothing-like-it"));
    spin(20);
    EXPECT_EQ(bar->value(), place);

    screen.setSort(MonitorSort::cpu);
    EXPECT_EQ(count(screen.listModel(), MonitorRow::Kind::remainder), 0);
    f.shell.setSearchText("zzz<b>");
    ASSERT_EQ(screen.listModel().rowCount(), 1);
    EXPECT_EQ(screen.listModel().row(0).title, "No app matches “zzz<b>”");
    f.shell.setSearchText("");
    EXPECT_GT(screen.listModel().rowCount(), 1);
}

// Whether `row` is an app with a menu to quit it.
bool mayBeQuit(const MonitorListModel& m, int row, std::int32_t ownPID)
{
    return m.row(row).kind == MonitorRow::Kind::app && !MonitorText::quitMenu(m.row(row).app, ownPID).empty();
}

TEST(MonitorScreenTest, TheQuitMenuOutlivesARefreshOfItsRows)
{
    ScreenFixture f;
    // The sample's apps with processes of their own, so that they may be quit.
    Snapshot snapshot = *f.live->snapshot();
    for (AppUsage& app : snapshot.apps) app.pids = {2'000'000'000};
    LiveModel live(std::vector<Snapshot>{snapshot});
    MonitorScreen screen(live, f.shell, f.quitter);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(900, 600);
    screen.show();
    spin(20);
    const MonitorListModel& m = screen.listModel();
    MonitorListView& view = screen.listView();
    // The first app in view that may be quit.
    int row = 0;
    while (row < m.rowCount() && (!mayBeQuit(m, row, f.quitter.ownPID()) ||
                                  !view.viewport()->rect().contains(view.visualRect(m.index(row)).center())))
        ++row;
    ASSERT_LT(row, m.rowCount());
    const std::string name = m.row(row).app.name;
    // The rows are replaced while the menu runs; the menu stays, about the app it was opened on.
    const test::MenuRun run = test::runMenuWhile(view.viewport(), view.visualRect(m.index(row)).center(),
                                                 [&] { f.shell.setSearchText("zzz"); });
    EXPECT_EQ(run.entries,
              (QStringList{QString::fromStdString("Quit " + name), QString::fromStdString("Force quit " + name)}));
    EXPECT_TRUE(run.openAfterChange);
    EXPECT_EQ(m.rowCount(), 1);
}

// The Menu key and Shift+F10 on the list open the current app's menu, at its
// row; with the keyboard elsewhere they open nothing.
TEST(MonitorScreenTest, TheMenuKeyOpensTheCurrentAppsMenuAtItsRow)
{
    ScreenFixture f;
    Snapshot snapshot = *f.live->snapshot();
    for (AppUsage& app : snapshot.apps) app.pids = {2'000'000'000};
    LiveModel live(std::vector<Snapshot>{snapshot});
    MonitorScreen screen(live, f.shell, f.quitter);
    screen.resize(900, 600);
    screen.show();
    spin(20);
    const MonitorListModel& m = screen.listModel();
    MonitorListView& view = screen.listView();
    int row = 0;
    while (row < m.rowCount() && !mayBeQuit(m, row, f.quitter.ownPID())) ++row;
    ASSERT_LT(row, m.rowCount());
    // The last app that may be quit: not the row at the list's middle, where
    // the window system asks for the menu.
    for (int r = row; r < m.rowCount(); ++r)
        if (mayBeQuit(m, r, f.quitter.ownPID())) row = r;
    view.setFocus(Qt::TabFocusReason);
    view.setCurrentIndex(m.index(row));
    view.scrollTo(m.index(row));
    ASSERT_FALSE(view.visualRect(m.index(row)).contains(view.viewport()->rect().center()));
    const QString name = QString::fromStdString(m.row(row).app.name);
    const QRect shown(view.viewport()->mapToGlobal(view.visualRect(m.index(row)).topLeft()),
                      view.visualRect(m.index(row)).size());
    for (const bool menuKey : {true, false}) {
        SCOPED_TRACE(menuKey ? "the Menu key" : "Shift+F10");
        const test::OpenedMenu opened = test::menuOpenedBy([&] {
            if (menuKey)
                test::pressMenuKey(&view);
            else
                test::pressKey(&view, Qt::Key_F10, Qt::ShiftModifier);
        });
        EXPECT_EQ(opened.entries, (QStringList{"Quit " + name, "Force quit " + name}));
        EXPECT_TRUE(shown.contains(opened.at)) << "the menu opens at the row";
    }
    QWidget* elsewhere = screen.findChild<QAbstractButton*>();
    ASSERT_TRUE(elsewhere);
    elsewhere->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(
        test::menuOpenedBy([&] { test::pressKey(elsewhere, Qt::Key_F10, Qt::ShiftModifier); }).entries.isEmpty());
}

// At every width the shell gives the Monitor, the inspector open or not, the
// tiles and the sort bar show every text whole and none over another: the
// tiles go two by two and the sort bar's parts onto more lines instead. Only
// a tile's caption, one line, is cut with an ellipsis (the sample's busiest
// app is "Google Chrome").
TEST(MonitorScreenTest, TilesAndSortBarStayReadableAtEveryWidth)
{
    for (const int window : {720, 900, 1000, 1100, 1180, 1400}) {
        for (const bool inspectorOpen : {false, true}) {
            const ShellLayout shell = ShellLayout::compute(window, AppSection::monitor, inspectorOpen);
            const int width =
                window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(ShellLayout::inspectorWidth) : 0);
            SCOPED_TRACE(testing::Message() << window << (inspectorOpen ? " with the inspector: " : ": ") << width);
            ScreenFixture f;
            MonitorScreen screen(*f.live, f.shell, f.quitter);
            screen.setAttribute(Qt::WA_DontShowOnScreen);
            screen.resize(width, 726 - 46);
            screen.show();
            spin(20);
            const QWidget* list = &screen.listView();
            std::vector<test::DrawnText> texts;
            for (test::DrawnText& t : test::drawnTexts(&screen))
                if (t.box.bottom() <= list->y()) texts.push_back(std::move(t));
            std::vector<test::DrawnText> uncut;
            for (const test::DrawnText& t : texts)
                if (!t.text.startsWith("busiest: ")) uncut.push_back(t);
            for (const std::string& cut : test::cut(uncut)) ADD_FAILURE() << "cut: " << cut;
            for (const std::string& over : test::overlapping(texts)) ADD_FAILURE() << "overlap: " << over;
            for (const char* text : {"Sort by", "Memory", "CPU", "Disk", "Energy"})
                EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const test::DrawnText& t) {
                    return t.text == text;
                })) << text;
            EXPECT_GE(texts.size(), 4u * 3 + 6) << "each tile's label, value and caption, the sort bar";
        }
    }
}

// The busiest app's name in the CPU tile's caption stays on one line, cut
// with an ellipsis where the tile is too narrow, so the sort bar and the list
// stay where they are as the busiest app changes.
TEST(MonitorScreenTest, ATileCaptionStaysOnOneLineWhateverTheBusiestAppsName)
{
    for (const int window : {720, 1180}) {
        for (const bool inspectorOpen : {false, true}) {
            const ShellLayout shell = ShellLayout::compute(window, AppSection::monitor, inspectorOpen);
            const int width =
                window - int(shell.sidebarWidth) - (shell.inspectorShown ? int(ShellLayout::inspectorWidth) : 0);
            SCOPED_TRACE(testing::Message() << window << (inspectorOpen ? " with the inspector: " : ": ") << width);
            std::map<std::string, int> listTop;
            for (const std::string name : {"yes", "test_app_entry_long_name"}) {
                ScreenFixture f;
                Snapshot snapshot = *f.live->snapshot();
                auto busiest =
                    std::max_element(snapshot.apps.begin(), snapshot.apps.end(),
                                     [](const AppUsage& a, const AppUsage& b) { return a.cpuCores < b.cpuCores; });
                ASSERT_NE(busiest, snapshot.apps.end());
                busiest->name = name;
                LiveModel live(std::vector<Snapshot>{snapshot});
                MonitorScreen screen(live, f.shell, f.quitter);
                screen.setAttribute(Qt::WA_DontShowOnScreen);
                screen.resize(width, 726 - 46);
                screen.show();
                spin(20);
                listTop[name] = screen.listView().mapTo(&screen, QPoint(0, 0)).y();

                // The tiles' texts that speak of the app, above the list that names it again.
                std::vector<test::DrawnText> captions;
                for (test::DrawnText& t : test::drawnTexts(&screen))
                    if (t.box.bottom() <= listTop[name] &&
                        (t.text.startsWith("busiest") || t.text.startsWith(QString::fromStdString(name.substr(0, 3)))))
                        captions.push_back(std::move(t));
                ASSERT_EQ(captions.size(), 1u)
                    << "one line: " << captions.front().describe() << " and " << captions.back().describe();
                const test::DrawnText& caption = captions.front();
                EXPECT_TRUE(caption.clip.adjusted(-0.6, -0.6, 0.6, 0.6).contains(caption.box)) << caption.describe();
                const QString whole = QString::fromStdString("busiest: " + name);
                if (caption.text != whole) {
                    EXPECT_TRUE(caption.text.endsWith(QChar(0x2026))) << caption.describe();
                    EXPECT_TRUE(whole.startsWith(caption.text.chopped(1))) << caption.describe();
                    EXPECT_TRUE(caption.text.startsWith("busiest: ")) << "the words that fit are whole";
                }
            }
            EXPECT_EQ(listTop["yes"], listTop["test_app_entry_long_name"]) << "the list stays where it is";
        }
    }
}

namespace {

// The tile laid out at `width`, as the Monitor shows it.
std::unique_ptr<StatTile> shownTile(const TileSummary& summary, std::optional<Health> health, int width)
{
    auto tile = std::make_unique<StatTile>();
    tile->set(summary, health, {3, 5, 4, 6});
    tile->setAttribute(Qt::WA_DontShowOnScreen);
    tile->resize(width, tile->sizeHint().height());
    tile->show();
    QCoreApplication::processEvents();
    return tile;
}

const test::DrawnText* drawnValue(const std::vector<test::DrawnText>& texts, const QString& start)
{
    for (const test::DrawnText& t : texts)
        if (t.text.startsWith(start.left(4))) return &t;
    return nullptr;
}

}  // namespace

// The value and the sparkline take the health colour, the third ink when the
// resource is unavailable; the label is always in the third ink, the caption
// in the second.
TEST(MonitorScreenTest, ATileDrawsItsValueAndSparklineInItsHealthColour)
{
    const Theme::ScopedScheme light(Theme::Scheme::light);
    const std::pair<std::optional<Health>, Theme::Color> cases[] = {
        {std::nullopt, Theme::ink3},
        {Health::ok, Theme::teal},
        {Health::strain, Theme::amber},
        {Health::problem, Theme::coral},
    };
    for (const auto& [health, ink] : cases) {
        SCOPED_TRACE(health ? std::string(label(*health)) : std::string("no health"));
        auto tile = shownTile({.label = "Memory", .value = "12.4 GB", .caption = "of 16 GB"}, health, 240);
        std::map<QString, QColor> colours;
        for (const test::DrawnText& t : test::drawnTexts(tile.get())) colours[t.text] = t.color;
        EXPECT_EQ(colours["MEMORY"], Theme::ink3());
        EXPECT_EQ(colours["12.4 GB"], ink());
        EXPECT_EQ(colours["of 16 GB"], Theme::ink2());

        // The sparkline's line and its end dot: in the colour, and in no other health colour.
        const auto* spark = tile->findChild<Sparkline*>();
        ASSERT_TRUE(spark);
        const QImage image = tile->grab(spark->geometry()).toImage();
        std::map<QRgb, int> seen;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, y) | 0xff000000u];
        for (const auto& [other, otherInk] : cases)
            EXPECT_EQ(seen[otherInk().rgb()] > 0, otherInk() == ink()) << otherInk().name().toStdString();
    }
}

// A value too wide for its tile is drawn smaller, down to 70 % of its 26
// points, and only then cut with an ellipsis.
TEST(MonitorScreenTest, ATileValueShrinksToSeventyPercentBeforeItIsCut)
{
    QFont full = Theme::Fonts::kpiNum();
    ASSERT_EQ(full.pixelSize(), 26);
    const QString value = "1,234.5 MB/s written";
    const int natural = QFontMetrics(full).horizontalAdvance(value);
    struct Case {
        const char* what;
        double room;  // the value's width against its natural width
        int smallest, largest;
        bool whole;
    };
    const Case cases[] = {
        {"room to spare", 1.2, 26, 26, true},
        {"a little short of room", 0.85, 20, 23, true},
        {"far too little room", 0.5, 18, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tile's padding is 14 on either side.
        auto tile = shownTile({.label = "Disk", .value = value.toStdString(), .caption = "busy"}, Health::ok,
                              int(natural * c.room) + 28);
        const std::vector<test::DrawnText> texts = test::drawnTexts(tile.get());
        const test::DrawnText* drawn = drawnValue(texts, value);
        ASSERT_TRUE(drawn);
        EXPECT_GE(drawn->pixelSize, c.smallest);
        EXPECT_LE(drawn->pixelSize, c.largest);
        EXPECT_EQ(drawn->whole(), c.whole) << drawn->describe();
        EXPECT_EQ(drawn->text == value, c.whole) << drawn->text.toStdString();
    }
}

namespace {

// The parts of a widget that were painted, as the paint events said.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

AppUsage listedApp(std::string id, std::uint64_t mb)
{
    return AppUsage{.id = id, .name = id, .detail = id, .category = AppCategory::other, .footprintBytes = mb << 20};
}

}  // namespace

// The current app's row scrolled out of view, above or below: the Menu key
// and Shift+F10 first scroll it into view, clear of the group header pinned
// at the top, and open its menu there.
TEST(MonitorScreenTest, TheMenuKeyScrollsTheCurrentRowIntoViewAndOpensTheMenuAtIt)
{
    ScreenFixture f;
    Snapshot snapshot = *f.live->snapshot();
    // A list longer than the window: the sample's apps and twenty more.
    for (int i = 0; i < 20; ++i) snapshot.apps.push_back(listedApp("more" + std::to_string(i), 100 - i));
    for (AppUsage& app : snapshot.apps) app.pids = {2'000'000'000};
    LiveModel live(std::vector<Snapshot>{snapshot});
    MonitorScreen screen(live, f.shell, f.quitter);
    screen.resize(900, 600);
    screen.show();
    spin(20);
    const MonitorListModel& m = screen.listModel();
    MonitorListView& view = screen.listView();
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    std::vector<int> rows;
    for (int r = 0; r < m.rowCount(); ++r)
        if (mayBeQuit(m, r, f.quitter.ownPID())) rows.push_back(r);
    ASSERT_GE(rows.size(), 2u);
    const int header = view.visualRect(m.index(0)).height();
    struct Case {
        const char* what;
        int row, scroll;
    };
    for (const Case c :
         {Case{"below the view", rows.back(), 0}, Case{"above the view", rows.front(), bar->maximum()}}) {
        for (const bool menuKey : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (menuKey ? ", the Menu key" : ", Shift+F10"));
            view.setFocus(Qt::TabFocusReason);
            view.setCurrentIndex(m.index(c.row));
            bar->setValue(c.scroll);
            spin(5);
            // Below the pinned header nothing of it shows.
            ASSERT_FALSE(view.viewport()->rect().adjusted(0, header, 0, 0).intersects(view.visualRect(m.index(c.row))))
                << "out of view to begin with";
            const test::OpenedMenu opened = test::menuOpenedBy([&] {
                if (menuKey)
                    test::pressMenuKey(&view);
                else
                    test::pressKey(&view, Qt::Key_F10, Qt::ShiftModifier);
            });
            const QString name = QString::fromStdString(m.row(c.row).app.name);
            EXPECT_EQ(opened.entries, (QStringList{"Quit " + name, "Force quit " + name}));
            const QRect at = view.visualRect(m.index(c.row));
            EXPECT_GE(at.top(), header) << "clear of the pinned header";
            EXPECT_LE(at.bottom(), view.viewport()->height() - 1);
            const QRect shown(view.viewport()->mapToGlobal(at.topLeft()), at.size());
            EXPECT_TRUE(shown.contains(opened.at)) << "the menu opens at the row";
        }
    }
}

// A reading that changes the figures of some apps repaints their rows, not the
// whole list: the window's other parts are drawn again only where they lie
// under a row that changed. Rows that change one by one or as neighbours, and
// the header pinned at the top when its count changes.
TEST(MonitorScreenTest, AReadingRepaintsOnlyTheRowsThatChanged)
{
    Snapshot s;
    s.cpu.coreCount = 4;
    for (int i = 0; i < 12; ++i) s.apps.push_back(listedApp("app" + std::to_string(i), 900 - 50 * i));
    ShellState shell;
    AppQuitter quitter{AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return false; }}};
    MonitorListModel model;
    MonitorListView view(model, quitter);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(700, 400);
    model.update({.snapshot = &s});
    view.show();
    spin(20);
    PaintedRegion region(view.viewport());
    const auto rowsOf = [&](std::initializer_list<const char*> ids) {
        QRegion rows;
        for (const char* id : ids) rows += view.visualRect(model.index(model.rowOfApp(id)));
        return rows & view.viewport()->rect();
    };
    const auto expectPainted = [&](const QRegion& want) {
        spin(20);
        EXPECT_EQ(region.painted, want) << "painted " << region.painted.boundingRect().height() << " px high, rows "
                                        << want.boundingRect().height();
        region.painted = {};
    };

    s.apps[1].footprintBytes = 851ull << 20;
    model.update({.snapshot = &s});
    expectPainted(rowsOf({"app1"}));

    s.apps[2].footprintBytes = 801ull << 20;
    s.apps[3].footprintBytes = 751ull << 20;
    model.update({.snapshot = &s});
    expectPainted(rowsOf({"app2", "app3"}));

    // Scrolled down, the group's header stays pinned at the top; one more
    // process for the last app changes its row and what the header says.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    spin(20);
    ASSERT_EQ(view.pinnedHeaderRow(), 0);
    region.painted = {};
    s.apps[11].processCount = 2;
    model.update({.snapshot = &s});
    expectPainted(QRegion(0, 0, view.viewport()->width(), view.visualRect(model.index(0)).height()) +
                  rowsOf({"app11"}));
}
