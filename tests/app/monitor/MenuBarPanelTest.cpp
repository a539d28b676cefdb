#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTime>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/FocusRing.h"
#include "app/kit/StatusPill.h"
#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/live/ManualClock.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/BatterySection.h"
#include "app/monitor/ContributorRow.h"
#include "app/monitor/MenuBarPanel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/PanelContent.h"
#include "app/monitor/PanelMenuRow.h"
#include "app/monitor/RingGauge.h"
#include "app/monitor/WindowCloser.h"
#include "app/section/HistoryFeed.h"
#include "store/HistoryRecorder.h"
#include "store/SQLiteDatabase.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/store/TempDir.h"

using namespace lumetry;

namespace {

struct PanelFixture {
    std::unique_ptr<LiveModel> live = MonitorFixture::model(Date{1'800'000'000.0});
    AppQuitter quitter{AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return false; }}};
    int opened = 0, quits = 0;

    std::unique_ptr<MenuBarPanel> panel(bool renderOnly = true, QWidget* parent = nullptr)
    {
        return std::make_unique<MenuBarPanel>(
            *live, quitter,
            MenuBarPanel::Options{.actions = {.openWindow = [this] { ++opened; }, .quit = [this] { ++quits; }},
                                  .renderOnly = renderOnly},
            parent);
    }

    // The sample's apps with process ids, so that most may be quit.
    void withQuittableApps()
    {
        std::vector<Snapshot> snapshots = MonitorFixture::snapshots(Date{1'800'000'000.0});
        for (Snapshot& s : snapshots)
            for (std::size_t i = 0; i < s.apps.size(); ++i) s.apps[i].pids = {std::int32_t(4'000'000 + i)};
        live = std::make_unique<LiveModel>(snapshots);
    }
};

QStringList panelTexts(const QWidget& w)
{
    QStringList all;
    for (const QLabel* l : w.findChildren<QLabel*>()) all << l->text();
    return all;
}

}  // namespace

TEST(MenuBarPanelTest, BodyHeightIsClamped)
{
    EXPECT_EQ(MenuBarPanel::bodyHeight(0), 40);
    EXPECT_EQ(MenuBarPanel::bodyHeight(40), 40);
    EXPECT_EQ(MenuBarPanel::bodyHeight(300), 300);
    EXPECT_EQ(MenuBarPanel::bodyHeight(441), 440);
}

TEST(MenuBarPanelTest, ARingShowsItsWholeStrokeAtTheTopAsAtTheBottom)
{
    RingGauge ring("Memory", 0.5, Health::ok);
    ring.setAttribute(Qt::WA_TranslucentBackground);
    ring.resize(ring.sizeHint());
    QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Down the column through the ring's centre, above the title: the stroke at
    // the top and the stroke at the bottom, each as many rows thick.
    const int x = image.width() / 2;
    std::vector<int> runs;
    bool inInk = false;
    for (int y = 0; y < image.height() - QFontMetrics(Theme::Fonts::micro()).height(); ++y) {
        const bool ink = qAlpha(image.pixel(x, y)) > 64;
        if (ink && !inInk) runs.push_back(0);
        if (ink) ++runs.back();
        inInk = ink;
    }
    ASSERT_GE(runs.size(), 2u);
    EXPECT_NEAR(runs.front(), runs[1], 1) << "top " << runs.front() << " rows, bottom " << runs[1];
    EXPECT_GE(runs.front(), 4);
}

// A missing level shows "Unavailable" in the third ink and no arc; a level
// of 0 still shows 2 % of the ring, a level above 1 all of it.
TEST(MenuBarPanelTest, ARingIsFilledToItsLevelInItsHealthColour)
{
    const Theme::ScopedScheme light(Theme::Scheme::light);
    // Where the ring is sampled: degrees clockwise from the top.
    const double angles[] = {3.6, 90, 200, 340};
    struct Case {
        std::optional<double> fraction;
        Health health;
        Theme::Color arc;
        std::vector<bool> filled;  // at each angle
        QString label;
    };
    const Case cases[] = {
        {std::nullopt, Health::problem, Theme::coral, {false, false, false, false}, "Memory: Unavailable"},
        {std::nullopt, Health::ok, Theme::teal, {false, false, false, false}, "Memory: Unavailable"},
        {0.0, Health::ok, Theme::teal, {true, false, false, false}, "Memory: Healthy"},
        {0.5, Health::strain, Theme::amber, {true, true, false, false}, "Memory: Getting busy"},
        {1.4, Health::problem, Theme::coral, {true, true, true, true}, "Memory: Slowing your computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction ? std::to_string(*c.fraction) : std::string("no level"));
        RingGauge ring("Memory", c.fraction, c.health);
        EXPECT_EQ(ring.accessibleName(), c.label);
        ring.resize(ring.sizeHint());
        QImage image(ring.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        ring.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The ring's frame is 40 wide, centred, with half the 5-point stroke above it.
        const QPointF centre(ring.width() / 2.0, 2.5 + 20);
        for (std::size_t i = 0; i < std::size(angles); ++i) {
            const double a = angles[i] * M_PI / 180;
            const QPoint at(int(std::floor(centre.x() + 20 * std::sin(a))),
                            int(std::floor(centre.y() - 20 * std::cos(a))));
            const QColor seen = image.pixelColor(at);
            const QColor arc = c.arc();
            const bool isArc = std::abs(seen.red() - arc.red()) <= 2 && std::abs(seen.green() - arc.green()) <= 2 &&
                               std::abs(seen.blue() - arc.blue()) <= 2 && seen.alpha() == 255;
            EXPECT_EQ(isArc, c.filled[i]) << angles[i] << " degrees: " << seen.name(QColor::HexArgb).toStdString();
            EXPECT_GT(seen.alpha(), 0) << "the track goes all round, at " << angles[i];
        }
        QStringList shown;
        for (const test::DrawnText& t : test::drawnTexts(&ring)) {
            shown << t.text;
            if (t.text == "Unavailable") {
                EXPECT_EQ(t.color, Theme::ink3());
            } else {
                EXPECT_EQ(t.color, Theme::ink2()) << t.text.toStdString();
            }
        }
        const QStringList expected = c.fraction ? QStringList{"Memory"} : QStringList{"Memory", "Unavailable"};
        EXPECT_EQ(shown, expected);
    }
}

// The arc covers the level's share of the circle, and never less than 2 %:
// at the floor and either side of it, in degrees clockwise from the top.
TEST(MenuBarPanelTest, ARingsArcCoversItsLevelButNeverLessThanTwoPercent)
{
    struct Case {
        double fraction;
        double degrees;
    };
    const Case cases[] = {{0.0, 7.2},    {0.01, 7.2},  {0.019, 7.2}, {0.02, 7.2},
                          {0.021, 7.56}, {0.03, 10.8}, {0.5, 180},   {1.4, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        RingGauge ring("Memory", c.fraction, Health::strain);
        ring.resize(ring.sizeHint());
        std::vector<double> arcs;
        for (const test::DrawnStroke& s : test::drawnStrokes(&ring))
            if (s.color == Theme::amber())
                arcs.push_back(s.path.length() / 20 * 180 / M_PI);  // the ring's radius is 20
        ASSERT_EQ(arcs.size(), 1u);
        // A painter takes arcs in 16ths of a degree, and its curves run a
        // little longer than the circle they follow.
        EXPECT_NEAR(arcs.front(), c.degrees, 0.07 + c.degrees / 1000);
    }
}

TEST(MenuBarPanelTest, OpensBesideTheIconAwayFromTheTrayEdgeAndInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(288, 600);
    struct Case {
        const char* what;
        QRect icon, available;
        QPoint pointer, at;
    };
    const Case cases[] = {
        {"top tray, centred on the icon", QRect(1000, 0, 24, 24), screen, {}, QPoint(1011 - 144, 28)},
        {"top right corner", QRect(1900, 0, 20, 24), screen, {}, QPoint(1920 - 288, 28)},
        {"top left corner", QRect(0, 0, 24, 24), screen, {}, QPoint(0, 28)},
        // A strut keeps the free area below the tray: the icon lies outside it.
        {"top tray with a strut", QRect(1250, 0, 24, 24), QRect(0, 24, 1920, 1056), {}, QPoint(1261 - 144, 28)},
        {"bottom left corner", QRect(0, 1056, 24, 24), screen, {}, QPoint(0, 1056 - 4 - 600)},
        {"bottom right corner", QRect(1896, 1056, 24, 24), screen, {}, QPoint(1920 - 288, 1056 - 4 - 600)},
        {"left tray", QRect(0, 500, 24, 24), screen, {}, QPoint(28, 511 - 300)},
        {"right tray", QRect(1896, 500, 24, 24), screen, {}, QPoint(1896 - 4 - 288, 511 - 300)},
        {"right tray near the bottom", QRect(1896, 1000, 24, 24), screen, {}, QPoint(1896 - 4 - 288, 1080 - 600)},
        {"a second screen on the right",
         QRect(3000, 0, 24, 24),
         QRect(1920, 0, 1280, 1024),
         {},
         QPoint(3011 - 144, 28)},
        {"no icon: under the pointer", QRect(), screen, QPoint(500, 20), QPoint(500 - 144, 28)},
        {"no icon: above a low pointer", QRect(), screen, QPoint(500, 1070), QPoint(500 - 144, 1070 - 8 - 600)},
    };
    for (const Case& c : cases) {
        const QPoint at = MenuBarPanel::placement(c.icon, c.pointer, c.available, size);
        EXPECT_EQ(at, c.at) << c.what;
        const QRect panel(at, size);
        EXPECT_TRUE(c.available.contains(panel)) << c.what;
        if (c.icon.isValid()) {
            EXPECT_FALSE(panel.intersects(c.icon)) << c.what;
        }
    }
}

TEST(MenuBarPanelTest, ShowsTheFixtureWithItsRowsAndFooter)
{
    PanelFixture f;
    auto panel = f.panel();
    panel->resize(288, 640);
    const QStringList all = panelTexts(*panel);
    EXPECT_TRUE(all.contains("Lumetry"));
    EXPECT_TRUE(all.contains("USING THE MOST"));
    EXPECT_TRUE(all.contains("ON BATTERY"));
    const auto* pill = panel->findChild<StatusPill*>();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->health(), f.live->verdict()->overall());
    EXPECT_FALSE(panel->contributorRows().empty());
    const QImage image = panel->grab().toImage();
    EXPECT_EQ(image.width(), 288);
}

TEST(MenuBarPanelTest, TheBodyIsRaisedLikeTheHeaderAndFooter)
{
    Theme::ScopedScheme light(Theme::Scheme::light);
    PanelFixture f;
    auto panel = f.panel();
    panel->resize(288, 640);
    const QImage image = panel->grab().toImage();
    const QColor bar = Theme::bar.resolve(Theme::Scheme::light);
    EXPECT_EQ(image.pixelColor(2, 2), bar);  // the header
    // Down the body's left margin, from below the header to above the footer.
    const QWidget* footer = panel->footer();
    int raised = 0, flat = 0, all = 0;
    for (int y = 60; y < footer->y() - 4; ++y, ++all) {
        raised += image.pixelColor(3, y) == bar;
        flat += image.pixelColor(3, y) == Theme::win.resolve(Theme::Scheme::light);
    }
    EXPECT_EQ(flat, 0);
    EXPECT_GE(raised, all * 9 / 10);  // hairlines cross it
}

// On battery: the charge, then either the sentence that energy is still
// being measured or the three apps that used the most since unplugging, with
// their shares and the note of what isn't counted.
TEST(MenuBarPanelTest, TheBatterySectionListsAtMostThreeAppsOnceEnergyIsCounted)
{
    const double unplugged = double(1'800'000'000 - 1'800'000'000 % 86'400 + 14 * 3600 + 5 * 60);  // 14:05 UTC
    const auto onBattery = [&](double after, std::vector<std::pair<std::string, double>> energy) {
        Snapshot s{.timestamp = Date{unplugged + after}, .interval = 5};
        for (const auto& [name, impact] : energy)
            s.apps.push_back({.id = "id." + name, .name = name, .energyImpact = impact});
        s.battery = BatteryReading{.percent = 83, .onBattery = true, .minutesLeft = 95};
        return s;
    };
    const std::vector<std::pair<std::string, double>> five{
        {"Mail", 1}, {"Firefox", 10}, {"Terminal", 2}, {"Music", 5}, {"Editor", 2}};
    // The time of day in the short style of the user's locale.
    const QString since = QLocale::system().toString(QTime(14, 5), QLocale::ShortFormat);
    struct Case {
        const char* what;
        std::vector<Snapshot> snapshots;
        QStringList texts;
    };
    const Case cases[] = {
        {"the first snapshot on battery",
         {onBattery(0, five)},
         {"ON BATTERY", "83% · 1 h 35 min left", "Lumetry is measuring which apps use the most energy."}},
        {"five apps with energy",
         {onBattery(0, five), onBattery(5, five)},
         {"ON BATTERY", "83% · 1 h 35 min left", "Most energy since " + since, "Firefox", "50%", "Music", "25%",
          "Editor", "10%", "Shares of what your apps used. The screen and Linux itself aren't counted."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatterySession session;
        for (const Snapshot& s : c.snapshots) session.ingest(s);
        BatterySection section(*c.snapshots.back().battery, session);
        QStringList shown;
        for (const QLabel* label : section.findChildren<QLabel*>())
            if (label->isVisibleTo(&section)) shown << label->text();
        EXPECT_EQ(shown.join(" | ").toStdString(), c.texts.join(" | ").toStdString());
    }
}

TEST(MenuBarPanelTest, ReadingBeforeTheFirstVerdict)
{
    PanelFixture f;
    LiveModel empty(std::vector<Snapshot>{});
    auto panel = std::make_unique<MenuBarPanel>(empty, f.quitter, MenuBarPanel::Options{.renderOnly = true});
    EXPECT_TRUE(panelTexts(*panel).contains("Reading your computer…"));
    EXPECT_EQ(panel->findChild<StatusPill*>()->text(), "Reading…");
    EXPECT_FALSE(panel->findChild<StatusPill*>()->health());
}

// History stops while the panel is open (here its file was written by a newer
// Lumetry): the panel says so, in the History screen's words. While history
// works it says nothing of it.
TEST(MenuBarPanelTest, SaysSoOnceHistoryHasStopped)
{
    const QString title = "History isn't available";
    const QString message =
        "Lumetry can't open its history file, so nothing is being kept. Monitor and the tray still work.";
    for (const bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "stopped" : "working");
        test::TempDir dir;
        const std::string path = dir.file("history.sqlite");
        if (newer) SQLiteDatabase::open(path)->setUserVersion(3);
        auto recorder = HistoryRecorder::create(
            path, {.post = [](std::function<void()> f) { QMetaObject::invokeMethod(qApp, f, Qt::QueuedConnection); },
                   .calendar = Calendar::utc(),
                   .now = [] { return Date{1'800'000'000.0}; }});
        HistoryFeed feed(recorder);
        PanelFixture f;
        auto panel = std::make_unique<MenuBarPanel>(*f.live, f.quitter,
                                                    MenuBarPanel::Options{.history = &feed, .renderOnly = true});
        EXPECT_FALSE(panelTexts(*panel).contains(title));  // the opening hasn't answered yet
        panel->setAttribute(Qt::WA_DontShowOnScreen);
        panel->resize(288, 640);
        panel->show();
        bool opened = false;
        recorder->read<int>([](HistoryStore&) { return 0; }, [&](HistoryResult<int>) { opened = true; });
        ASSERT_TRUE(waitFor([&] { return opened; }));
        // The opening answered before the read; the panel is built again next.
        QCoreApplication::processEvents();
        EXPECT_EQ(panelTexts(*panel).contains(title), newer);
        EXPECT_EQ(panelTexts(*panel).contains(message), newer);
        // Beneath them, the recorder's own sentence of what closed it, whole.
        auto* detail = panel->findChild<QLabel*>("historyNoteDetail");
        ASSERT_EQ(detail != nullptr, newer);
        if (newer) {
            ASSERT_TRUE(recorder->failure());
            EXPECT_EQ(detail->text().remove(QChar(0x200B)).toStdString(), *recorder->failure());
            EXPECT_FALSE(detail->isHidden());
        }
        panel.reset();
    }
}

TEST(MenuBarPanelTest, HoverOffersQuitOnlyWhereAllowedAndMovesFromRowToRow)
{
    PanelFixture f;
    auto panel = f.panel();
    const auto& rows = panel->contributorRows();
    ASSERT_GE(rows.size(), 2u);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rows[0], &enter);
    EXPECT_EQ(panel->hovered(), rows[0]->row().appID);
    EXPECT_EQ(rows[0]->showsQuit(), rows[0]->row().quittable.has_value());
    // Straight into the next row: its enter comes before the first row's leave.
    QApplication::sendEvent(rows[1], &enter);
    QApplication::sendEvent(rows[0], &leave);
    EXPECT_EQ(panel->hovered(), rows[1]->row().appID);
    EXPECT_FALSE(rows[0]->showsQuit());
    QApplication::sendEvent(rows[1], &leave);
    EXPECT_FALSE(panel->hovered());
}

TEST(MenuBarPanelTest, OpenRowAndCtrlQ)
{
    PanelFixture f;
    auto panel = f.panel(false);
    panel->popUp(QRect(100, 0, 22, 22));
    EXPECT_TRUE(f.live->panelVisible());
    // The key itself is pressed on a real X server in the tray test.
    QShortcut* quitKey = nullptr;
    for (QShortcut* sc : panel->findChildren<QShortcut*>()) {
        if (sc->key() == QKeySequence(Qt::CTRL | Qt::Key_Q)) quitKey = sc;
    }
    ASSERT_TRUE(quitKey);
    EXPECT_EQ(quitKey->context(), Qt::WindowShortcut);
    emit quitKey->activated();
    spin(20);
    EXPECT_EQ(f.quits, 1);
    panel->popUp(QRect(100, 0, 22, 22));
    panel->footer()->openRow()->click();
    EXPECT_EQ(f.opened, 1);
    EXPECT_FALSE(panel->isVisible());  // a menu row closes the panel
    EXPECT_FALSE(f.live->panelVisible());
}

// A press outside the open popup closes it, and when that press was on the
// tray icon the icon's own click follows: only that click is swallowed. The
// panel closed any other way opens on the very next click.
TEST(MenuBarPanelTest, OnlyTheClickThatClosedThePopupIsSwallowed)
{
    PanelFixture f;
    auto panel = f.panel(false);
    const QRect icon(100, 0, 22, 22);
    panel->toggle(icon);
    ASSERT_TRUE(panel->isVisible());
    panel->footer()->openRow()->click();
    ASSERT_FALSE(panel->isVisible());
    panel->toggle(icon);
    EXPECT_TRUE(panel->isVisible()) << "a click right after \"Open Lumetry\" was lost";

    const QPointF outside(-5, -5);
    QMouseEvent press(QEvent::MouseButtonPress, outside, panel->mapToGlobal(outside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(panel.get(), &press);
    ASSERT_FALSE(panel->isVisible());
    panel->toggle(icon);  // the same press, arriving at the icon
    EXPECT_FALSE(panel->isVisible());
    panel->toggle(icon);
    EXPECT_TRUE(panel->isVisible());
    panel->hide();
}

TEST(MenuBarPanelTest, AScrollBarOnlyWhenTheContentIsTallerThanTheBodyAndNothingSqueezed)
{
    PanelFixture f;
    LiveModel reading(std::vector<Snapshot>{});
    for (bool renderOnly : {true, false}) {
        SCOPED_TRACE(renderOnly ? "drawn only" : "the panel as it opens");
        for (LiveModel* live : {f.live.get(), &reading}) {
            auto panel =
                std::make_unique<MenuBarPanel>(*live, f.quitter, MenuBarPanel::Options{.renderOnly = renderOnly});
            panel->setAttribute(Qt::WA_DontShowOnScreen);
            panel->show();
            QApplication::processEvents();
            auto* body = panel->findChild<QScrollArea*>();
            ASSERT_TRUE(body);
            QWidget* content = body->widget();
            const int needed = content->heightForWidth(MenuBarPanel::width);
            if (needed <= MenuBarPanel::maxBody) {
                EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << "the short content has no bar";
                EXPECT_EQ(body->viewport()->width(), MenuBarPanel::width);
            } else {
                EXPECT_TRUE(body->verticalScrollBar()->isVisible()) << "the long content scrolls";
                EXPECT_GE(content->height(), content->heightForWidth(body->viewport()->width()))
                    << "nothing is squeezed or cut";
                EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
            }
        }
    }
}

TEST(MenuBarPanelTest, RowsKeepTheirHeightOverManyOpeningsAndClosings)
{
    PanelFixture f;
    auto panel = f.panel(false);
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round + 1));
        panel->popUp(QRect(600, 0, 22, 22));
        settle();
        // The pointer rests on a row now and then, and readings arrive while open.
        if (round % 3 == 1) {
            ContributorRow* row = panel->contributorRows().front();
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(row, &enter);
        }
        emit f.live->snapshotChanged();
        settle();
        auto* body = panel->findChild<QScrollArea*>();
        ASSERT_TRUE(body);
        QWidget* holder = body->widget();
        EXPECT_GE(holder->height(), holder->heightForWidth(body->viewport()->width())) << "nothing is squeezed";
        ASSERT_FALSE(panel->contributorRows().empty());
        for (ContributorRow* row : panel->contributorRows()) {
            EXPECT_GE(row->height(), row->sizeHint().expandedTo(row->minimumSize()).height());
        }
        // The body and the footer below it are whole inside the window.
        EXPECT_GE(panel->height(), panel->minimumSizeHint().height());
        EXPECT_EQ(body->height(), MenuBarPanel::bodyHeight(holder->minimumHeight()));
        EXPECT_LE(body->geometry().bottom(), panel->footer()->y());
        EXPECT_LE(panel->footer()->geometry().bottom(), panel->height() - 1);
        panel->hide();
        settle();
    }
}

TEST(MenuBarPanelTest, RowsWithAndWithoutAQuitButtonAreEquallyTall)
{
    PanelFixture f;
    const PanelContent::Row plain{.appID = "own", .name = "lumetry", .value = "4%"};
    PanelContent::Row quittable = plain;
    quittable.appID = "other";
    quittable.name = "cc1plus";
    quittable.quittable = f.live->snapshot()->apps.front();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setSpacing(0);
    auto* withButton = new ContributorRow(quittable, &column);
    auto* without = new ContributorRow(plain, &column);
    layout->addWidget(withButton);
    layout->addWidget(without);
    column.resize(288, 10);  // squeezed as hard as the layout lets it
    column.show();
    QApplication::processEvents();
    EXPECT_EQ(without->height(), withButton->height());
    withButton->setHovered(true);
    QApplication::processEvents();
    EXPECT_TRUE(withButton->showsQuit());
    EXPECT_EQ(without->height(), withButton->height()) << "hovering a row changes no height";
}

// A keyboard user reaches every app that may be quit and every menu row:
// Tab, Up and Down go through them in the order drawn, each shows its ring,
// an app's row shows its Quit button, and Return presses what has the focus.
TEST(MenuBarPanelTest, TheKeyboardReachesTheAppsAndTheMenuRows)
{
    PanelFixture f;
    f.withQuittableApps();
    auto panel = f.panel();
    panel->show();
    QApplication::setActiveWindow(panel.get());
    QApplication::processEvents();
    // As the tray icon's click opens it: nothing has the keyboard yet.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    std::vector<QWidget*> quittable;
    for (ContributorRow* row : panel->contributorRows())
        if (row->row().quittable) quittable.push_back(row);
    ASSERT_FALSE(quittable.empty());
    std::vector<QWidget*> expected = quittable;
    for (PanelMenuRow* row : panel->footer()->findChildren<PanelMenuRow*>()) expected.push_back(row);
    ASSERT_EQ(expected.size(), quittable.size() + 3);  // open, feedback, quit

    // Tab from nothing, all the way round.
    std::vector<QWidget*> reached;
    for (std::size_t i = 0; i < expected.size() + 1; ++i) {
        QWidget* at = QApplication::focusWidget();
        test::pressKey(at ? at : panel.get(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
        ASSERT_TRUE(reached.back());
        EXPECT_TRUE(FocusRing::shown(*reached.back())) << test::describe(*reached.back());
    }
    EXPECT_EQ(reached.back(), expected.front()) << "Tab goes round";
    reached.pop_back();
    EXPECT_EQ(reached, expected);

    // The first app's row: its ring and its Quit button, which Return presses.
    auto* first = static_cast<ContributorRow*>(expected.front());
    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(first->showsQuit());
    EXPECT_EQ(panel->hovered(), first->row().appID);
    const QImage ringed = first->grab().toImage();
    const std::string firstID = first->row().appID;
    std::vector<std::string> quitAsked;
    QObject::connect(first, &ContributorRow::quitRequested, [&](const AppUsage& app) { quitAsked.push_back(app.id); });
    for (int key : {Qt::Key_Return, Qt::Key_Space}) test::pressKey(first, key);
    EXPECT_EQ(quitAsked, std::vector<std::string>({firstID, firstID})) << "Return and Space press Quit";

    // A reading rebuilds the rows: the keyboard stays on the same app.
    panel->rebuild();
    QWidget* now = QApplication::focusWidget();
    auto* again = qobject_cast<ContributorRow*>(now);
    ASSERT_TRUE(again) << (now ? test::describe(*now) : "nothing has the keyboard");
    EXPECT_NE(again, first);
    EXPECT_EQ(again->row().appID, firstID);
    EXPECT_TRUE(again->showsQuit());
    first = again;
    EXPECT_GT(test::changedPixels(
                  ringed,
                  [&] {
                      first->clearFocus();
                      return first->grab().toImage();
                  }(),
                  ringed.rect()),
              30)
        << "the ring goes with the focus";
    first->setFocus(Qt::TabFocusReason);

    // Up from the first app goes round to "Quit Lumetry"; Down comes back.
    test::pressKey(first, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), panel->footer()->quitRow());
    test::pressKey(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), first);
    // Back to "Open Lumetry", and Return opens the window.
    for (int i = 0; i < 3; ++i) test::pressKey(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), panel->footer()->openRow());
    test::pressKey(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(f.opened, 1);
}

namespace {

// No window can be asked to close: the quit would only signal.
struct NoWindowsOpen : WindowCloser {
    std::set<pid_t> withWindows(const std::vector<pid_t>&) override { return {}; }
    std::set<pid_t> askToClose(const std::vector<pid_t>&) override { return {}; }
};

// The tray's popup over a machine whose apps the test runs: each reading
// lists the processes of `running` with the memory given them, so the rows
// re-rank as the test says. The quitter notes what it was asked to quit.
struct MovingRows {
    std::vector<std::pair<std::string, std::uint64_t>> running;  // name, MiB
    int memoryPressure = 1;                                      // above 1 the memory is tight
    std::vector<std::string> quitAsked;
    double now = 1'800'000'000.0;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    AppQuitter quitter{AppQuitter::Options{.confirm =
                                               [this](const AppQuitter::Confirmation& c) {
                                                   quitAsked.push_back(c.title);
                                                   return false;
                                               },
                                           .windows = std::make_shared<NoWindowsOpen>()}};
    std::unique_ptr<LiveModel> live;
    std::unique_ptr<MenuBarPanel> panel;

    MovingRows()
    {
        static const std::vector<std::string> names{"openbox", "editor", "player", "builder"};
        LiveModel::Services services;
        services.read = [this] {
            SystemSample s(Date{now += 2});
            s.physicalMemoryBytes = 16ull << 30;
            s.pageSize = 4096;
            s.coreCount = 8;
            s.diskTotalBytes = 500ull << 30;
            s.diskFreeBytes = 300ull << 30;
            s.pressureLevel = memoryPressure;
            for (const auto& [name, mib] : running) {
                const auto pid =
                    std::int32_t(2'000'000'000 + (std::find(names.begin(), names.end(), name) - names.begin()));
                s.processes.push_back(ProcessSample{.pid = pid,
                                                    .name = name,
                                                    .path = "/opt/" + name + "/bin/" + name,
                                                    .footprintBytes = mib << 20,
                                                    .started = std::uint64_t(pid)});
            }
            return s;
        };
        services.notify = [](const std::string&, const std::string&) {};
        services.clock = clock;
        live = std::make_unique<LiveModel>(std::move(services));
        // The first reading only primes the model; the second gives rows.
        EXPECT_TRUE(waitFor([&] { return !live->reading(); }, 10000));
        clock->runFirstPending();
        EXPECT_TRUE(waitFor([&] { return live->snapshot() && !live->reading(); }, 10000));
        panel = std::make_unique<MenuBarPanel>(*live, quitter, MenuBarPanel::Options{});
        panel->popUp(QRect(1000, 0, 24, 24));
        QApplication::processEvents();
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> names;
        for (const ContributorRow* row : panel->contributorRows()) names.push_back(row->row().name);
        return names;
    }
    // One reading of what runs now, and the rows built from it.
    ::testing::AssertionResult read(const std::vector<std::string>& expected)
    {
        if (!clock->beat()) return ::testing::AssertionFailure() << "no readings are due";
        if (waitFor([&] { return !live->reading() && rows() == expected; }, 10000)) {
            // The last reading's rows go, as they do once the event loop runs on.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ::testing::AssertionSuccess();
        }
        std::string shown;
        for (const std::string& name : rows()) shown += " " + name;
        return ::testing::AssertionFailure() << "the rows are" << shown;
    }
    // A key as the popup takes it: to the widget with its focus.
    void press(int key)
    {
        QWidget* at = panel->focusWidget();
        test::pressKey(at ? at : panel.get(), key);
    }
    // The app's row that has the keyboard, or none.
    const ContributorRow* keyboardRow() const
    {
        return qobject_cast<const ContributorRow*>(QApplication::focusWidget());
    }
    // The texts drawn inside a focus ring, ring by ring.
    std::vector<std::vector<std::string>> ringed() const
    {
        std::vector<std::vector<std::string>> rings;
        const std::vector<test::DrawnText> texts = test::drawnTexts(panel.get());
        for (const test::DrawnStroke& s : test::drawnStrokes(panel.get())) {
            if (s.color != Theme::accent()) continue;
            rings.emplace_back();
            for (const test::DrawnText& t : texts)
                if (s.path.boundingRect().contains(t.box)) rings.back().push_back(t.text.toStdString());
        }
        return rings;
    }
};

}  // namespace

// The rows re-rank with every reading. The keyboard stays with the app it
// is on wherever its row moves: its ring is drawn there and Space asks to
// quit that app. Once the app has left the rows the keyboard goes on past
// them, never to whichever app took its place.
TEST(MenuBarPanelTest, TheKeyboardStaysWithItsAppWhileTheRowsMove)
{
    MovingRows m;
    m.running = {{"editor", 400}, {"openbox", 300}, {"player", 200}, {"builder", 100}};
    ASSERT_TRUE(m.read({"editor", "openbox", "player"}));
    m.press(Qt::Key_Tab);
    m.press(Qt::Key_Tab);
    ASSERT_TRUE(m.keyboardRow());
    ASSERT_EQ(m.keyboardRow()->row().name, "openbox");

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::uint64_t>> running;
        std::vector<std::string> rows;
    };
    const Case moves[] = {
        {"its place taken from below",
         {{"editor", 400}, {"openbox", 300}, {"player", 500}},
         {"player", "editor", "openbox"}},
        {"moved to the top", {{"editor", 400}, {"openbox", 600}, {"player", 500}}, {"openbox", "player", "editor"}},
        {"back in the middle", {{"editor", 700}, {"openbox", 600}, {"player", 500}}, {"editor", "openbox", "player"}},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.what);
        m.running = c.running;
        ASSERT_TRUE(m.read(c.rows));
        const ContributorRow* on = m.keyboardRow();
        ASSERT_TRUE(on) << "the keyboard left the rows";
        EXPECT_EQ(on->row().name, "openbox");
        EXPECT_TRUE(on->showsQuit());
        EXPECT_EQ(m.ringed(), (std::vector<std::vector<std::string>>{{"openbox", "Quit"}}));
        m.quitAsked.clear();
        m.press(Qt::Key_Space);
        EXPECT_EQ(m.quitAsked, std::vector<std::string>{"Quit openbox?"});
    }

    // The app ends: its place is taken, and the keyboard goes on to the
    // first stop past the rows.
    m.running = {{"editor", 700}, {"player", 500}, {"builder", 100}};
    ASSERT_TRUE(m.read({"editor", "player", "builder"}));
    EXPECT_FALSE(m.keyboardRow());
    EXPECT_EQ(QApplication::focusWidget(), m.panel->footer()->openRow());
    EXPECT_EQ(m.ringed(), (std::vector<std::vector<std::string>>{{"Open Lumetry"}}));
    EXPECT_FALSE(m.panel->hovered());
    for (const ContributorRow* row : m.panel->contributorRows()) EXPECT_FALSE(row->showsQuit()) << row->row().name;
    m.quitAsked.clear();
    m.press(Qt::Key_Space);
    EXPECT_EQ(m.quitAsked, std::vector<std::string>{}) << "Space quits no app";
}

// The verdict turns while the panel is open and its advice line comes and
// goes: the menu rows stay where they were, so a click aimed at "Quit
// Lumetry" lands on it. Opened again, the panel fits what it shows then.
TEST(MenuBarPanelTest, TheMenuRowsStayPutWhileTheAdviceComesAndGoes)
{
    MovingRows m;
    m.running = {{"editor", 400}, {"openbox", 300}, {"player", 200}};
    const std::vector<std::string> rows{"editor", "openbox", "player"};
    const auto advice = [&] { return panelTexts(*m.panel).contains("Quit editor if it's not in use."); };
    // Readings until the changed health has held long enough to be shown.
    const auto tight = [&](bool yes) -> ::testing::AssertionResult {
        m.memoryPressure = yes ? 2 : 1;
        for (int reading = 0; reading < 100; ++reading) {
            if (auto read = m.read(rows); !read) return read;
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            if (advice() == yes) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the advice line never " << (yes ? "came" : "went");
    };
    // Where "Quit Lumetry" is on the screen: its left and top edges.
    const auto quitRow = [&] {
        const QPoint at = m.panel->footer()->quitRow()->mapToGlobal(QPoint(0, 0));
        return std::pair(at.x(), at.y());
    };
    ASSERT_TRUE(tight(true));
    m.panel->hide();
    m.panel->popUp(QRect(1000, 0, 24, 24));
    QApplication::processEvents();
    ASSERT_TRUE(advice());
    const std::pair<int, int> opened = quitRow();
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "the advice back" : "the advice gone");
        ASSERT_TRUE(tight(on));
        EXPECT_EQ(quitRow(), opened);
    }
    m.panel->hide();
    m.panel->popUp(QRect(1000, 0, 24, 24));
    QApplication::processEvents();
    auto* body = m.panel->findChild<QScrollArea*>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->height(), MenuBarPanel::bodyHeight(body->widget()->minimumHeight()));
    EXPECT_LT(quitRow().second, opened.second);
    // Opened without it, the advice that comes scrolls inside the body.
    const std::pair<int, int> withoutAdvice = quitRow();
    ASSERT_TRUE(tight(true));
    EXPECT_EQ(quitRow(), withoutAdvice);
    EXPECT_TRUE(body->verticalScrollBar()->isVisible());
    m.panel->hide();
}

// Tab goes round the panel's ends where it is a window of its own, as the
// tray's popup is: nothing else there can take the keyboard. Drawn inside
// another window it goes on, past either end, to that window's controls
// before and after it, also once a reading has built its rows again.
TEST(MenuBarPanelTest, TabGoesRoundThePanelOnlyWhereItIsAWindowOfItsOwn)
{
    PanelFixture f;
    f.withQuittableApps();
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "a window of its own" : "inside another window");
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        auto* before = new QPushButton("Before");
        column->addWidget(before);
        std::unique_ptr<MenuBarPanel> panel = f.panel(true, own ? nullptr : &host);
        if (!own) column->addWidget(panel.get());
        auto* after = new QPushButton("After");
        column->addWidget(after);
        host.show();
        QWidget* window = own ? panel.get() : &host;
        if (own) panel->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        ASSERT_EQ(panel->isWindow(), own);
        panel->rebuild();  // rows made after the controls around the panel
        const std::vector<QWidget*> stops = panel->keyboardStops();
        ASSERT_GE(stops.size(), 4u);
        ASSERT_TRUE(qobject_cast<ContributorRow*>(stops.front()));

        stops.back()->setFocus(Qt::TabFocusReason);
        test::pressKey(stops.back(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), own ? stops.front() : after) << "Tab past the last";
        stops.front()->setFocus(Qt::TabFocusReason);
        test::pressKey(stops.front(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), own ? stops.back() : before) << "Shift+Tab before the first";
        // Within the panel Tab keeps its order either way.
        stops.front()->setFocus(Qt::TabFocusReason);
        test::pressKey(stops.front(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), stops[1]);
    }
}
