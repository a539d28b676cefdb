/*
 * Builds a RemovalList over the items of a RemovalModel and checks its rows and spoken text, its
 * height and scrolling, the button that takes an item off, and how a row that is too long is cut.
 * The list gets its items as a vector when it is made, so each test fills the model first. Rows
 * are 22 high and 2 apart, which the heights and scroll positions here follow from. Mouse and
 * tooltip events go straight to the viewport.
 */
#include "app/space/RemovalList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include "app/space/RemovalModel.h"
#include "app/space/RemoveTray.h"

namespace lumetry {
namespace {

SizeNode item(const std::string& path, std::uint64_t bytes)
{
    return SizeNode{.name = path.substr(path.rfind('/') + 1), .path = path, .bytes = bytes};
}

class RemovalListTest : public ::testing::Test {
protected:
    RemovalListTest() : removal("/home/me", {}, false, [](const std::vector<std::string>&) {})
    {
        removal.setAppNameLookup([](const std::string&) { return std::nullopt; });
    }
    void list(int count)
    {
        // Sizes fall by 1'000 a file, from 9'000'000 to 8'001'000 at a thousand files, so order by
        // size and order of adding agree and row i is file-i.
        for (int i = 0; i < count; ++i)
            removal.add(item("/home/me/Downloads/file-" + std::to_string(i) + ".bin", 9'000'000 - i * 1'000));
    }
    void click(RemovalList& rows, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, rows.viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, rows.viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rows.viewport(), &release);
    }

    RemovalModel removal;
};

TEST_F(RemovalListTest, RowsFollowTheListWithShortPathsAndSizes)
{
    list(2);
    std::vector<SizeNode> items = removal.selection().items;
    // Outside the home folder and not in the model: the list shows what it is handed, and such a
    // path has no "~".
    items.insert(items.begin(), item("/srv/data/dump.sql", 9'500'000));
    RemovalList rows(removal, items);
    ASSERT_EQ(rows.rows().size(), 3u);
    EXPECT_EQ(rows.rows()[0].path, "/srv/data/dump.sql");  // the order it was given
    EXPECT_EQ(rows.rows()[0].shownPath, "/srv/data/dump.sql");
    EXPECT_EQ(rows.rows()[1].name, "file-0.bin");
    EXPECT_EQ(rows.rows()[1].shownPath, "~/Downloads/file-0.bin");
    EXPECT_EQ(rows.rows()[1].size, "9 MB");
    EXPECT_EQ(rows.accessibleName(), "Delete list");
    EXPECT_TRUE(rows.accessibleDescription().startsWith("dump.sql, /srv/data/dump.sql, "))
        << rows.accessibleDescription().toStdString();
    EXPECT_TRUE(rows.accessibleDescription().contains("file-0.bin, ~/Downloads/file-0.bin, 9 MB"));
}

TEST_F(RemovalListTest, ThreeRowsFitAFourthScrollsAndRowsLieWherePainted)
{
    struct Case {
        int count, height, scrollMax;
    };
    // n rows take 24n - 2: one is 22 and three are 70. Four need 94 but the height stops at 72,
    // which leaves 94 - 72 = 22 to scroll; a thousand need 23'998.
    for (const Case& c : std::initializer_list<Case>{{1, 22, 0}, {3, 70, 0}, {4, 72, 22}, {1000, 72, 23'998 - 72}}) {
        removal.clearList();
        list(c.count);
        RemovalList rows(removal, removal.selection().items);
        rows.resize(600, rows.height());
        rows.show();
        EXPECT_EQ(rows.height(), c.height) << c.count;
        EXPECT_EQ(rows.verticalScrollBar()->maximum(), c.scrollMax) << c.count;
    }
    RemovalList rows(removal, removal.selection().items);
    rows.resize(600, rows.height());
    rows.show();
    EXPECT_EQ(rows.rowAt({10, 0}), 0);
    EXPECT_EQ(rows.rowAt({10, 23}), -1);  // the spacing between rows
    EXPECT_EQ(rows.rowAt({10, 24}), 1);
    // 12'000 down, where row 500 starts: y 5 is inside it, and y 30 is 12'030, 6 into row 501.
    rows.verticalScrollBar()->setValue(24 * 500);
    EXPECT_EQ(rows.rowAt({10, 5}), 500);
    EXPECT_EQ(rows.rowAt({10, 30}), 501);
}

TEST_F(RemovalListTest, TheRemoveButtonTakesItsOwnItemOffAndSaysSo)
{
    list(5);
    RemovalList rows(removal, removal.selection().items);
    rows.resize(600, rows.height());
    rows.show();
    // Five rows are 118 high, so scrolling ends at 118 - 72 = 46 and the scroll bar holds the 48
    // asked for to that. Row 0, at 0 to 21, is above the view either way.
    rows.verticalScrollBar()->setValue(24 * 2);  // rows 2 and 3 in view
    const QRect button = rows.removeButton(3);
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(rows.removeButton(0).isEmpty()) << "scrolled away";

    QHelpEvent help(QEvent::ToolTip, button.center(), rows.viewport()->mapToGlobal(button.center()));
    QApplication::sendEvent(rows.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), RemovalList::removeHelp);
    QToolTip::hideText();

    click(rows, button.center() - QPoint(30, 0));  // beside the button: nothing
    EXPECT_EQ(removal.selection().count(), 5u);
    click(rows, button.center());
    EXPECT_EQ(removal.selection().count(), 4u);
    EXPECT_FALSE(removal.selection().contains("/home/me/Downloads/file-3.bin"));
}

TEST_F(RemovalListTest, ALongPathIsCutInTheMiddleAndTheSizeStaysWhole)
{
    removal.add(item("/home/me/" + std::string(200, 'a') + "/end-of-it.bin", 2'400'000));
    RemovalList rows(removal, removal.selection().items);
    rows.resize(400, rows.height());
    const auto parts = rows.parts(rows.rows()[0], 400);
    EXPECT_EQ(parts.remove.right(), 399);
    EXPECT_LT(parts.path.right(), parts.size.left());
    EXPECT_LT(parts.name.right(), parts.path.left());
    EXPECT_GT(parts.path.width(), 0);
    QImage image(rows.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    rows.render(&image);
    // Something is drawn at both ends of the cut path and at the size.
    const auto inked = [&](QRect r) {
        // Only the horizontal span of r is used; the image is one row high, so every y belongs to
        // that row.
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 0) return true;
        return false;
    };
    // Shortened to the first 12 pixels of the path: at a width of 100 the right edge moves in by
    // 88. The next check keeps the last 12 the same way.
    EXPECT_TRUE(inked(parts.path.adjusted(0, 0, -(parts.path.width() - 12), 0)));
    EXPECT_TRUE(inked(parts.path.adjusted(parts.path.width() - 12, 0, 0, 0)));
    EXPECT_TRUE(inked(parts.size));
}

TEST_F(RemovalListTest, ALongNameIsCutBeforeTheSizeAndTheButton)
{
    removal.add(item("/home/me/Downloads/" + std::string(300, 'n') + ".bin", 2'400'000));
    RemovalList rows(removal, removal.selection().items);
    // parts works from the width passed in, so the list needs no resize or show here.
    const auto parts = rows.parts(rows.rows()[0], 400);
    EXPECT_GT(parts.name.width(), 0);
    EXPECT_LT(parts.name.right(), parts.size.left());
    EXPECT_LT(parts.size.right(), parts.remove.left());
    EXPECT_EQ(parts.remove.right(), 399);
}

}  // namespace
}  // namespace lumetry
