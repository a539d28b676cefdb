#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QShortcut>

#include <gtest/gtest.h>

#include "app/kit/Theme.h"
#include "app/live/LiveModel.h"
#include "app/live/WaitFor.h"
#include "app/monitor/AppQuitter.h"
#include "app/monitor/ContributorRow.h"
#include "app/monitor/MenuBarPanel.h"
#include "app/monitor/MonitorFixture.h"
#include "app/monitor/PanelMenuRow.h"
#include "app/shell/StatusPill.h"

using namespace lumetry;

namespace {

struct Fixture {
    std::unique_ptr<LiveModel> live = MonitorFixture::model(Date{1'800'000'000.0});
    AppQuitter quitter{AppQuitter::Options{.confirm = [](const AppQuitter::Confirmation&) { return false; }}};
    int opened = 0, quits = 0;

    std::unique_ptr<MenuBarPanel> panel(bool renderOnly = true)
    {
        return std::make_unique<MenuBarPanel>(
            *live, quitter,
            MenuBarPanel::Options{.actions = {.openWindow = [this] { ++opened; }, .quit = [this] { ++quits; }},
                                  .renderOnly = renderOnly});
    }
};

QStringList texts(const QWidget& w)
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

TEST(MenuBarPanelTest, PlacedUnderTheIconOrAtThePointerInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(288, 600);
    EXPECT_EQ(MenuBarPanel::placement(QRect(1000, 0, 24, 24), {}, screen, size), QPoint(1011 - 144, 27));
    EXPECT_EQ(MenuBarPanel::placement(QRect(1900, 0, 20, 24), {}, screen, size), QPoint(1920 - 288, 27));
    // A tray at the bottom: above the icon.
    EXPECT_EQ(MenuBarPanel::placement(QRect(100, 1056, 24, 24), {}, screen, size), QPoint(0, 1056 - 4 - 600));
    EXPECT_EQ(MenuBarPanel::placement(QRect(), QPoint(500, 20), screen, size), QPoint(500 - 144, 28));
}

TEST(MenuBarPanelTest, ShowsTheFixtureWithItsRowsAndFooter)
{
    Fixture f;
    auto panel = f.panel();
    panel->resize(288, 640);
    const QStringList all = texts(*panel);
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

TEST(MenuBarPanelTest, ReadingBeforeTheFirstVerdict)
{
    Fixture f;
    LiveModel empty(std::vector<Snapshot>{});
    auto panel = std::make_unique<MenuBarPanel>(empty, f.quitter, MenuBarPanel::Options{.renderOnly = true});
    EXPECT_TRUE(texts(*panel).contains("Reading your computer…"));
    EXPECT_EQ(panel->findChild<StatusPill*>()->text(), "Reading…");
    EXPECT_FALSE(panel->findChild<StatusPill*>()->health());
}

TEST(MenuBarPanelTest, HoverOffersQuitOnlyWhereAllowedAndMovesFromRowToRow)
{
    Fixture f;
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
    Fixture f;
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
