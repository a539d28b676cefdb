#include "app/space/ItemMenu.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/kit/Theme.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SunburstView.h"
#include "tests/app/kit/MenuRun.h"

namespace lumetry {
namespace {

constexpr Date menuNow{2e9};
const std::string work = "/Users/me/work";
const std::string installer = "/Users/me/Downloads/installer.dmg";

void layOutMenuHost(QWidget& w, QSize size)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QPoint middleOf(const QWidget* w) { return w->rect().center(); }

// Each kind of row of the details panel, while a change that rebuilds the
// panel finishes with the row's menu open: the menu goes with its row.
TEST(ItemMenu, DetailsRowsRebuiltWhileTheirMenuRunsTakeTheMenuWithThem)
{
    struct Change {
        const char* name;
        std::function<void(SpaceMapModel&)> make;
    };
    const std::vector<Change> changes{
        {"a move to the Trash finished", [](SpaceMapModel& m) { m.afterRemoval({installer}); }},
        {"the delete list changed",
         [](SpaceMapModel& m) {
             const std::string path = m.rebuild().items.empty() ? installer : m.rebuild().items.front().path;
             ItemMenu::toggle(m, path);
         }},
        {"the appearance changed",
         [](SpaceMapModel&) {
             Theme::setScheme(Theme::scheme() == Theme::Scheme::dark ? Theme::Scheme::light : Theme::Scheme::dark);
         }},
    };
    struct Row {
        const char* name;
        bool project;
    };
    const Theme::ScopedScheme keep(Theme::scheme());
    for (const Row& kind : {Row{"insideRow", false}, Row{"fileRow", false}, Row{"rebuildRow", true}}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            auto model = kind.project ? SpaceMapFixture::projectModel(menuNow) : SpaceMapFixture::model({}, menuNow);
            DetailsPanel panel(*model);
            layOutMenuHost(panel, {DetailsPanel::panelWidth, 1400});
            QWidget* row = panel.findChild<QWidget*>(kind.name);
            ASSERT_NE(row, nullptr);
            const test::MenuRun run = test::runMenuWhile(row, middleOf(row), [&] { change.make(*model); });
            ASSERT_FALSE(run.entries.isEmpty());
            EXPECT_TRUE(run.entries.front().startsWith("Delete "));
            EXPECT_FALSE(run.openAfterChange);
        }
    }
}

// The list and the rings stay while the tree under them changes: an entry
// acts on the item as the tree holds it when it runs, and not at all once
// the item is gone.
TEST(ItemMenu, AnEntryActsOnTheTreeShownWhenItRuns)
{
    struct View {
        const char* name;
        std::function<std::pair<QWidget*, QPoint>(SpaceMapModel&, QWidget& holder)> make;
    };
    const std::vector<View> views{
        {"list",
         [](SpaceMapModel& m, QWidget& holder) -> std::pair<QWidget*, QPoint> {
             auto* list = new FolderList(m, &holder);
             list->resize(holder.size());
             std::size_t i = 0;
             while (i < list->rows().size() && list->rows()[i]->path != work) ++i;
             const int y = FolderList::topPadding + int(i) * FolderList::rowHeight + FolderList::rowHeight / 2;
             return {list->viewport(), QPoint(40, y)};
         }},
        {"rings",
         [](SpaceMapModel& m, QWidget& holder) -> std::pair<QWidget*, QPoint> {
             auto* rings = new SunburstView(m, false, &holder);
             rings->resize(holder.size());
             for (const SunburstArc& arc : m.arcs())
                 if (arc.kind == SunburstKind::node && arc.path == work)
                     return {rings, rings->geometry().middle(arc).toPoint()};
             return {rings, QPoint()};
         }},
    };
    for (const View& view : views) {
        for (bool gone : {false, true}) {
            SCOPED_TRACE(std::string(view.name) + (gone ? ", item gone" : ", item kept"));
            auto model = SpaceMapFixture::model({}, menuNow);
            QWidget holder;
            holder.resize(600, 600);
            const auto [target, at] = view.make(*model, holder);
            layOutMenuHost(holder, {600, 600});
            const test::MenuRun run = test::runMenuWhile(
                target, at,
                [&] {
                    // The tree changes under the open menu, with or without the item.
                    model->afterRemoval({gone ? work : installer});
                },
                [](QMenu& menu) { test::trigger(menu, "Add to delete list"); });
            ASSERT_TRUE(run.entries.contains("Add to delete list")) << run.entries.join(", ").toStdString();
            EXPECT_TRUE(run.entries.front().startsWith("Delete work"));
            EXPECT_TRUE(run.openAfterChange);
            EXPECT_EQ(model->removal().selection().contains(work), !gone);
        }
    }
}

}  // namespace
}  // namespace lumetry
