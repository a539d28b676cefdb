#include "app/space/FolderList.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kit/FocusRing.h"
#include "app/space/SpaceMapModel.h"
#include "probe/WallClock.h"
#include "tests/app/kit/KeyboardWalk.h"

namespace lumetry {
namespace {

const std::string listHome = "/home/me";
const std::string many = listHome + "/many";

// ~/many holds `count` folders of falling sizes, more than a screen shows.
std::unique_ptr<SpaceMapModel> manyRows(int count)
{
    const Date used = WallClock::now() - 86'400;
    std::vector<SizeNode> rows;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = "folder" + std::to_string(100 + i);
        const std::uint64_t bytes = 900'000'000 - static_cast<std::uint64_t>(i) * 10'000'000;
        rows.push_back(SizeNode{.name = name,
                                .path = many + "/" + name,
                                .bytes = bytes,
                                .isDirectory = true,
                                .restBytes = bytes,
                                .restCount = 3,
                                .lastUsed = used});
        total += bytes;
    }
    SizeNode folder{.name = "many",
                    .path = many,
                    .bytes = total,
                    .isDirectory = true,
                    .children = SizeNodeList(std::move(rows)),
                    .lastUsed = used};
    SizeNode root{.name = "me",
                  .path = listHome,
                  .bytes = total,
                  .isDirectory = true,
                  .children = SizeNodeList({std::move(folder)})};
    auto model = std::make_unique<SpaceMapModel>(std::move(root), WallClock::now(), listHome, std::nullopt);
    model->zoom(many);
    return model;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Whether the row lies whole inside the list's viewport.
bool rowInView(const FolderList& list, std::size_t row)
{
    const int top =
        FolderList::topPadding + static_cast<int>(row) * FolderList::rowHeight - list.verticalScrollBar()->value();
    return top >= 0 && top + FolderList::rowHeight <= list.viewport()->height();
}

// Home and End choose the first and the last row, scrolled into view, as
// the arrows choose the next, alone or with Ctrl, on the keypad too; with
// Shift they choose nothing.
TEST(FolderList, HomeAndEndChooseTheFirstAndTheLastRow)
{
    auto model = manyRows(30);
    FolderList list(*model);
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(700, 400);
    list.show();
    QApplication::setActiveWindow(&list);
    list.setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_EQ(list.rows().size(), 30u);
    ASSERT_FALSE(list.selectedIndex());
    const std::string first = list.rows().front()->path;
    const std::string last = list.rows().back()->path;
    struct Press {
        const char* what;
        int key;
        Qt::KeyboardModifiers with;
        std::string chosen;  // empty: the choice stays
    };
    const std::vector<Press> presses = {
        {"End", Qt::Key_End, Qt::NoModifier, last},
        {"Home", Qt::Key_Home, Qt::NoModifier, first},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, last},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, first},
        {"End on the keypad", Qt::Key_End, Qt::KeypadModifier, last},
        {"Shift+Home", Qt::Key_Home, Qt::ShiftModifier, ""},
        {"Home on the keypad", Qt::Key_Home, Qt::KeypadModifier, first},
        {"Shift+End", Qt::Key_End, Qt::ShiftModifier, ""},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        const auto before = model->inspectedPath();
        test::pressKey(&list, p.key, p.with);
        settle();
        EXPECT_EQ(model->inspectedPath(), p.chosen.empty() ? before : std::optional(p.chosen));
        ASSERT_TRUE(list.selectedIndex());
        EXPECT_TRUE(rowInView(list, *list.selectedIndex())) << "the chosen row shows";
        EXPECT_EQ(model->focusPath(), many) << "nothing opens";
    }
    EXPECT_TRUE(FocusRing::shown(list)) << "the keys show where the keyboard is";
    EXPECT_TRUE(model->removal().selection().isEmpty());
}

}  // namespace
}  // namespace lumetry
