#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/space/FolderList.h"
#include "app/space/SpaceMapModel.h"
#include "core/storage/RemovalRules.h"
#include "probe/WallClock.h"
#include "tests/app/kit/DrawnTexts.h"

namespace lumetry {
namespace {

const std::string rowHome = "/home/me";
const std::string stuff = rowHome + "/stuff";

// Under ~/stuff: a folder with a file in it, a folder of small items only, a
// folder with nothing in it, a file, a private folder, and two projects whose
// names share a beginning, each with its dependencies.
std::unique_ptr<SpaceMapModel> rowModel()
{
    const Date used = WallClock::now() - 3 * 86'400 - 600;
    const auto folder = [&](const std::string& name, std::uint64_t bytes, std::vector<SizeNode> children = {},
                            std::optional<std::vector<std::string>> markers = std::nullopt) {
        const std::string path = stuff + "/" + name;
        std::uint64_t kept = 0;
        for (SizeNode& child : children) {
            child.path = path + "/" + child.name;
            kept += child.bytes;
        }
        return SizeNode{.name = name,
                        .path = path,
                        .bytes = bytes,
                        .isDirectory = true,
                        .children = SizeNodeList(std::move(children)),
                        .restBytes = bytes - kept,
                        .restCount = bytes > kept ? 4 : 0,
                        .lastUsed = used,
                        .markers = std::move(markers)};
    };
    const auto deps = [&](std::uint64_t bytes) {
        return SizeNode{.name = "node_modules",
                        .bytes = bytes,
                        .isDirectory = true,
                        .restBytes = bytes,
                        .restCount = 900,
                        .lastUsed = used};
    };
    std::vector<SizeNode> rows;
    rows.push_back(
        folder("bundle", 900'000'000, {SizeNode{.name = "inner.bin", .bytes = 900'000'000, .lastUsed = used}}));
    rows.push_back(folder("smalls", 500'000'000));
    SizeNode empty = folder("empty", 200'000'000);
    empty.restBytes = 0;
    empty.restCount = 0;
    rows.push_back(std::move(empty));
    rows.push_back(SizeNode{.name = "movie.mov", .path = stuff + "/movie.mov", .bytes = 300'000'000, .lastUsed = used});
    rows.push_back(
        SizeNode{.name = "Private", .path = stuff + "/Private", .bytes = 0, .isDirectory = true, .isLocked = true});
    rows.push_back(folder("web", 1'300'000'000, {deps(1'200'000'000)}, std::vector<std::string>{"package.json"}));
    rows.push_back(folder("web-old", 400'000'000, {deps(300'000'000)}, std::vector<std::string>{"package.json"}));
    std::uint64_t total = 0;
    for (const SizeNode& row : rows) total += row.bytes;
    SizeNode folderNode{.name = "stuff",
                        .path = stuff,
                        .bytes = total,
                        .isDirectory = true,
                        .children = SizeNodeList(std::move(rows)),
                        .lastUsed = used};
    SizeNode root{.name = "me",
                  .path = rowHome,
                  .bytes = total,
                  .isDirectory = true,
                  .children = SizeNodeList({std::move(folderNode)})};
    auto model = std::make_unique<SpaceMapModel>(std::move(root), WallClock::now(), rowHome, std::nullopt);
    model->zoom(stuff);
    return model;
}

std::size_t rowIndex(const FolderList& list, const std::string& name)
{
    const auto& rows = list.rows();
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const SizeNode* n) { return n->path == stuff + "/" + name; });
    EXPECT_NE(it, rows.end()) << name;
    return static_cast<std::size_t>(it - rows.begin());
}

// A point on the row's name, clear of its checkbox and buttons.
QPoint onName(const FolderList& list, std::size_t row)
{
    return QPoint(list.checkbox(row).right() + 60, list.checkbox(row).center().y());
}

std::string tooltipAt(FolderList& list, QPoint at)
{
    QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &help);
    QString text = QToolTip::text();
    QToolTip::hideText();
    // Shown as plain text: the wrapper that keeps it so is not part of what it says.
    if (text.startsWith("<qt>") && text.endsWith("</qt>")) text = text.mid(4, text.size() - 9);
    return text.toStdString();
}

void layOutList(FolderList& list)
{
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(760, 420);
    list.show();
    QCoreApplication::processEvents();
}

// The grey line under each name: when it was last used, or why it is closed,
// and what can be rebuilt inside it; the chevron shows on the rows a click opens.
TEST(FolderRow, DetailLineAndChevronFollowWhatTheRowHolds)
{
    struct Case {
        const char* name;
        const char* detail;
        bool chevron;
    };
    const Case cases[] = {
        {"web", "Last used 3 days ago \u00b7 1.2 GB can be rebuilt inside", true},
        {"bundle", "Last used 3 days ago", true},
        {"smalls", "Last used 3 days ago", true},
        {"web-old", "Last used 3 days ago \u00b7 300 MB can be rebuilt inside", true},
        {"movie.mov", "Last used 3 days ago", false},
        {"empty", "Last used 3 days ago", false},
        {"Private", "This account can't read it. Run as root to see inside", false},
    };
    auto model = rowModel();
    FolderList list(*model);
    layOutList(list);
    const QImage image = list.grab().toImage();
    const std::vector<test::DrawnText> texts = test::drawnTexts(&list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t row = rowIndex(list, c.name);
        const QRect box = list.checkbox(row);
        const bool drawn = std::any_of(texts.begin(), texts.end(), [&](const test::DrawnText& t) {
            return t.text == QString::fromUtf8(c.detail) && t.box.top() > box.top() - 4 &&
                   t.box.bottom() < box.bottom() + 20;
        });
        EXPECT_TRUE(drawn) << "no detail line \"" << c.detail << "\" on its row";
        // The chevron keeps its place; it is drawn only where a click opens.
        const QRect chevron = list.chevron(row).translated(list.viewport()->mapTo(&list, QPoint()));
        const QColor ground = image.pixelColor(chevron.topLeft() - QPoint(3, 0));
        int ink = 0;
        for (int y = chevron.top(); y <= chevron.bottom(); ++y) {
            for (int x = chevron.left(); x <= chevron.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                ink += std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green()) +
                           std::abs(p.blue() - ground.blue()) >
                       60;
            }
        }
        EXPECT_EQ(ink > 4, c.chevron) << ink << " pixels of ink where the chevron goes";
    }
}

// A click on a row that opens makes it the focus; on any other row it only
// selects it, and the folder shown stays.
TEST(FolderRow, AClickOpensAFolderThatHoldsSomethingAndSelectsAnythingElse)
{
    struct Case {
        const char* name;
        bool opens;
    };
    for (const Case& c : {Case{"bundle", true}, Case{"smalls", true}, Case{"empty", false}, Case{"movie.mov", false},
                          Case{"Private", false}}) {
        SCOPED_TRACE(c.name);
        auto model = rowModel();
        FolderList list(*model);
        layOutList(list);
        const QPoint at = onName(list, rowIndex(list, c.name));
        QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &release);
        const std::string path = stuff + "/" + c.name;
        EXPECT_EQ(model->focusPath(), c.opens ? path : stuff);
        EXPECT_EQ(model->inspectedPath(), path);
        EXPECT_TRUE(model->removal().selection().isEmpty()) << "a click on the name lists nothing";
    }
}

// The checkbox says why it is off, a listed folder around the row first, then
// the row's own refusal, and otherwise offers the list; the rest of the row
// says what the item is.
TEST(FolderRow, TheCheckboxSaysWhyItIsOffInOrderAndTheRowWhatTheItemIs)
{
    auto model = rowModel();
    FolderList list(*model);
    layOutList(list);
    const auto box = [&](const char* name) { return tooltipAt(list, list.checkbox(rowIndex(list, name)).center()); };
    const auto row = [&](const char* name) { return tooltipAt(list, onName(list, rowIndex(list, name))); };
    EXPECT_EQ(box("movie.mov"), "Add to delete list");
    EXPECT_EQ(row("movie.mov"), "A file that isn't part of an app");
    EXPECT_EQ(row("bundle"), "A folder that isn't part of an app or one of your main folders");
    const SizeNode* locked = nullptr;
    for (const SizeNode& child : model->focus()->children)
        if (child.isLocked) locked = &child;
    ASSERT_TRUE(locked);
    const auto refusal = model->removal().refusal(*locked);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(box("Private"), refusal->reason);

    // Listed itself, a row still offers the list; inside a listed folder every
    // row names that folder, ahead of its own refusal.
    model->removal().toggle(*model->root()->node(stuff + "/web"));
    EXPECT_EQ(box("web"), "Add to delete list");
    model->removal().clearList();
    // The folder holds one this account can't open, so the move would refuse
    // it, and so does the list. Listed as a scan saw it before that folder
    // was locked (the next scan drops it), it names itself on every row.
    EXPECT_EQ(model->removal().refusal(*model->focus())->reason, RemovalRules::unseenInside("Private"));
    model->removal().toggle(*model->focus());
    EXPECT_FALSE(model->removal().selection().contains(stuff));
    model->removal().toggle(SizeNode{.name = "stuff", .path = stuff, .bytes = 1, .isDirectory = true});
    ASSERT_TRUE(model->removal().selection().contains(stuff));
    for (const char* name : {"movie.mov", "Private", "web"})
        EXPECT_EQ(box(name), "Already in the delete list with stuff") << name;
}

}  // namespace
}  // namespace lumetry
