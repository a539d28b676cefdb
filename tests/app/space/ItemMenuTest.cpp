/*
 * Checks the menu that the details panel, the folder list and the rings open on an item. Each case
 * builds a SpaceMapFixture model, puts a view on it, works out a point on the wanted row or
 * segment and hands both to test::runMenuWhile, which reports the entries, the disabled ones and
 * whether the menu outlived a change made while it was open. The view has to have its size before
 * the point is taken, since rows and segments are placed by it.
 */
#include "app/space/ItemMenu.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

#include "app/kit/Theme.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapFixture.h"
#include "app/space/SunburstView.h"
#include "tests/app/kit/MenuRun.h"
#include "tests/app/space/ShownTexts.h"

namespace lumetry {
namespace {

constexpr Date menuNow{2e9};
const std::string work = "/Users/me/work";
const std::string installer = "/Users/me/Downloads/installer.dmg";

// Sizes and shows a widget and finishes its pending layout, so that positions read afterwards are
// settled. The attribute has to be set before show(): the widget then counts as visible and is
// laid out, yet no window appears.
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
             // A model with rebuild items toggles the first of them and a model without any
             // toggles the installer, so one change serves both fixtures.
             const std::string path = m.rebuild().items.empty() ? installer : m.rebuild().items.front().path;
             ItemMenu::toggle(m, path);
         }},
        {"the appearance changed",
         [](SpaceMapModel&) {
             // Switches to whichever scheme is not in force, so it is a real change however many
             // cases have flipped it before.
             Theme::setScheme(Theme::scheme() == Theme::Scheme::dark ? Theme::Scheme::light : Theme::Scheme::dark);
         }},
    };
    struct Row {
        const char* name;
        bool project;
    };
    // The three kinds of row flip the scheme once each, so without this guard the test would end
    // on the other scheme and hand it to whatever runs next.
    const Theme::ScopedScheme keep(Theme::scheme());
    for (const Row& kind : {Row{"insideRow", false}, Row{"fileRow", false}, Row{"rebuildRow", true}}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            auto model = kind.project ? SpaceMapFixture::projectModel(menuNow) : SpaceMapFixture::model({}, menuNow);
            DetailsPanel panel(*model);
            layOutMenuHost(panel, {DetailsPanel::panelWidth, 1400});
            QWidget* row = panel.findChild<QWidget*>(kind.name);
            ASSERT_NE(row, nullptr);
            // The change may destroy the row, so its middle is taken before the run and the
            // pointer is not used after it.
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
    // make puts the view into holder, which owns it from then on, and returns the widget the menu
    // is asked of with the point in that widget's coordinates.
    struct View {
        const char* name;
        std::function<std::pair<QWidget*, QPoint>(SpaceMapModel&, QWidget& holder)> make;
    };
    const std::vector<View> views{
        {"list",
         [](SpaceMapModel& m, QWidget& holder) -> std::pair<QWidget*, QPoint> {
             auto* list = new FolderList(m, &holder);
             list->resize(holder.size());
             // If work is not among the rows, i ends at their count and the point falls below the
             // last row; the check on the entries then fails, with no read past the end.
             std::size_t i = 0;
             while (i < list->rows().size() && list->rows()[i]->path != work) ++i;
             // Half way down row i: with i = 2 that is the padding plus two and a half row
             // heights. It holds for a list that is not scrolled.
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
             // No segment for work: the point is the top left corner, off the rings, so the
             // entries checked later are missing.
             return {rings, QPoint()};
         }},
    };
    for (const View& view : views) {
        for (bool gone : {false, true}) {
            SCOPED_TRACE(std::string(view.name) + (gone ? ", item gone" : ", item kept"));
            auto model = SpaceMapFixture::model({}, menuNow);
            // Declared after the model, so the holder and the view inside it are destroyed while
            // the model still exists.
            QWidget holder;
            holder.resize(600, 600);
            const auto [target, at] = view.make(*model, holder);
            layOutMenuHost(holder, {600, 600});
            // The first callback changes the tree with the menu already open, the second then
            // picks the entry, so the entry runs on a tree other than the one it was opened on.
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
            // Kept: the entry lists work. Gone: triggering it must leave the delete list without
            // work, though the menu was opened when the item existed.
            EXPECT_EQ(model->removal().selection().contains(work), !gone);
        }
    }
}

// The folder list and the rings offer one menu, built in one place: deleting
// and listing are disabled for a refused item and for one inside a listed
// folder, which the list words as "Remove from delete list" and the rings by
// naming the listed folder.
TEST(ItemMenu, TheListAndTheRingsOfferTheSameEntriesWhereTheyMayAct)
{
    enum class In { list, rings };
    struct Case {
        const char* path;  // below the home folder
        In view;
        QStringList entries;
        QStringList disabled;
    };
    const QStringList none;
    // The delete list holds work alone, so work offers to be taken off, and work/site, inside it,
    // has both entries disabled. Downloads and Library/Mail are refused without being listed: they
    // still read "Add to delete list", but disabled. For .cache/uv neither applies, so nothing is
    // disabled.
    const std::vector<Case> cases{
        {"work", In::list, {"Delete work\u2026", "Remove from delete list", "", "Show in Folder"}, none},
        {"work", In::rings, {"Delete work\u2026", "Remove from delete list", "", "Show in Folder"}, none},
        {"work/site",
         In::list,
         {"Delete site\u2026", "Remove from delete list", "", "Show in Folder"},
         {"Delete site\u2026", "Remove from delete list"}},
        {"work/site",
         In::rings,
         {"Delete site\u2026", "Already in the delete list with work", "", "Show in Folder"},
         {"Delete site\u2026", "Already in the delete list with work"}},
        {"Downloads",
         In::list,
         {"Delete Downloads\u2026", "Add to delete list", "", "Show in Folder"},
         {"Delete Downloads\u2026", "Add to delete list"}},
        {"Downloads",
         In::rings,
         {"Delete Downloads\u2026", "Add to delete list", "", "Show in Folder"},
         {"Delete Downloads\u2026", "Add to delete list"}},
        {"Library/Mail",
         In::list,
         {"Delete Mail\u2026", "Add to delete list", "", "Show in Folder"},
         {"Delete Mail\u2026", "Add to delete list"}},
        {".cache/uv", In::list, {"Delete uv\u2026", "Add to delete list", "", "Show in Folder"}, none},
        {".cache/uv", In::rings, {"Delete uv\u2026", "Add to delete list", "", "Show in Folder"}, none},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(SpaceMapFixture::home) + "/" + c.path;
        SCOPED_TRACE(std::string(c.path) + (c.view == In::list ? " in the list" : " in the rings"));
        auto model = SpaceMapFixture::model({work}, menuNow);
        QWidget holder;
        holder.resize(700, 700);
        QWidget* target = nullptr;
        QPoint at;
        if (c.view == In::list) {
            // The list shows one folder's content, so the model goes to the item's parent first:
            // for work/site that is work. The rings hold deeper segments as well and need no zoom.
            model->zoom(path.substr(0, path.rfind('/')));
            auto* list = new FolderList(*model, &holder);
            list->resize(holder.size());
            const auto& rows = list->rows();
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const SizeNode* n) { return n->path == path; });
            ASSERT_NE(row, rows.end());
            target = list->viewport();
            at = QPoint(120, FolderList::topPadding + int(row - rows.begin()) * FolderList::rowHeight +
                                 FolderList::rowHeight / 2);
        } else {
            auto* rings = new SunburstView(*model, false, &holder);
            rings->resize(holder.size());
            const auto& arcs = model->arcs();
            const auto arc = std::find_if(arcs.begin(), arcs.end(), [&](const SunburstArc& a) {
                return a.path == path && a.kind == SunburstKind::node;
            });
            ASSERT_NE(arc, arcs.end());
            target = rings;
            at = rings->geometry().middle(*arc).toPoint();
        }
        layOutMenuHost(holder, holder.size());
        const test::MenuRun run = test::runMenuWhile(target, at, [] {});
        EXPECT_EQ(test::utf8(run.entries), test::utf8(c.entries));
        EXPECT_EQ(test::utf8(run.disabled), test::utf8(c.disabled));
    }
}

// The rings offer no menu where there is no item of its own: the small
// items, the thin children folded into "Other", the hole and the corners.
TEST(ItemMenu, TheRingsOfferNoMenuOffAnItem)
{
    auto model = SpaceMapFixture::model({}, menuNow);
    QWidget holder;
    holder.resize(700, 700);
    auto* rings = new SunburstView(*model, false, &holder);
    rings->resize(holder.size());
    layOutMenuHost(holder, holder.size());
    // This is the view's own geometry, with the centre and the middle of a segment, not the
    // QWidget rectangle of that name. It is taken after the resize and reused below, as the size
    // stays the same.
    const SunburstGeometry g = rings->geometry();
    std::vector<std::pair<std::string, QPoint>> spots{{"the hole", g.center.toPoint()}, {"a corner", QPoint(2, 2)}};
    for (SunburstKind kind : {SunburstKind::rest, SunburstKind::other}) {
        const auto& arcs = model->arcs();
        const auto arc = std::find_if(arcs.begin(), arcs.end(), [&](const SunburstArc& a) { return a.kind == kind; });
        ASSERT_NE(arc, arcs.end()) << "the sample has a segment of each kind";
        spots.emplace_back(kind == SunburstKind::rest ? "small items" : "Other", g.middle(*arc).toPoint());
    }
    for (const auto& [name, at] : spots) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(test::runMenuWhile(rings, at, [] {}).entries.isEmpty());
    }
    // A node beside them does open one, so the spots above are where no menu is.
    const auto& arcs = model->arcs();
    const auto node =
        std::find_if(arcs.begin(), arcs.end(), [](const SunburstArc& a) { return a.kind == SunburstKind::node; });
    ASSERT_NE(node, arcs.end());
    EXPECT_FALSE(test::runMenuWhile(rings, g.middle(*node).toPoint(), [] {}).entries.isEmpty());
}

}  // namespace
}  // namespace lumetry
