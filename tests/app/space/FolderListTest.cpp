#include "app/space/FolderList.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "app/space/RemoveTray.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceMapScreen.h"
#include "probe/WallClock.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"

namespace lumetry {
namespace {

const std::string listHome = "/home/me";
const std::string many = listHome + "/many";

// ~/many holds `count` folders of falling sizes, more than a screen shows,
// and after them a file named `last` where one is given.
std::unique_ptr<SpaceMapModel> manyRows(int count, const QString& last = {})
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
    if (!last.isEmpty()) {
        const std::string name = last.toStdString();
        rows.push_back(SizeNode{.name = name, .path = many + "/" + name, .bytes = 2'000'000, .lastUsed = used});
        total += 2'000'000;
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

void saveListShot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    if (!dir.isEmpty()) w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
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

// A row ticked at the bottom of the list stays in view when the delete tray
// shows up below the list, and as the tray grows with the next rows ticked
// above it, at every width the window gives the screen.
TEST(FolderList, TheDeleteTrayLeavesTheRowsJustTickedInView)
{
    for (const int window : {720, 900, 1100, 1400}) {
        SCOPED_TRACE(window);
        auto model = manyRows(30);
        SpaceMapScreen screen(*model, false);
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.resize(window - (window < 900 ? 180 : window < 1280 ? 200 : 220), 726 - 46);
        screen.show();
        settle();
        FolderList* list = screen.list();
        auto* tray = screen.findChild<RemoveTray*>();
        ASSERT_TRUE(tray);
        ASSERT_FALSE(tray->isVisible());
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        const std::size_t last = list->rows().size() - 1;
        ASSERT_TRUE(rowInView(*list, last));
        const int scrolledTo = bar->value();
        for (std::size_t row = last; row + 3 > last; --row) {
            SCOPED_TRACE(row);
            const int listHeight = list->viewport()->height();
            const QPoint at = list->checkbox(row).center();
            QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &release);
            settle();
            ASSERT_TRUE(model->removal().selection().contains(list->rows()[row]->path));
            ASSERT_TRUE(tray->isVisible());
            EXPECT_LT(list->viewport()->height(), listHeight) << "the tray takes its room from the list";
            EXPECT_TRUE(rowInView(*list, row)) << "the row just ticked shows";
        }
        EXPECT_GT(bar->value(), scrolledTo);
        EXPECT_FALSE(list->selectedIndex()) << "ticking chooses no row";
        const QString name = QStringLiteral("tray-ticked-%1").arg(window);
        saveListShot(screen, name + "-light.png");
        Theme::ScopedScheme dark(Theme::Scheme::dark);
        settle();
        saveListShot(screen, name + "-dark.png");
    }
}

// The row the keys are on stays whole in view as the tray grows under the
// list, also when the row ticked is another one: with the bottom row chosen
// and ticked, the row above it ticked with the mouse, or both by the keys.
TEST(FolderList, TheRowTheKeysAreOnStaysInViewAsTheTrayGrows)
{
    enum class Tick { mouse, keys };
    for (const Tick tick : {Tick::mouse, Tick::keys}) {
        for (const int window : {720, 820, 900}) {
            SCOPED_TRACE(window);
            SCOPED_TRACE(tick == Tick::mouse ? "by the mouse" : "by the keys");
            auto model = manyRows(30);
            SpaceMapScreen screen(*model, false);
            screen.setAttribute(Qt::WA_DontShowOnScreen);
            screen.resize(window - (window < 900 ? 180 : 200), 726 - 46);
            screen.show();
            QApplication::setActiveWindow(&screen);
            settle();
            FolderList* list = screen.list();
            list->setFocus(Qt::OtherFocusReason);
            test::pressKey(list, Qt::Key_End);
            test::pressKey(list, Qt::Key_Space);
            settle();
            const std::size_t last = list->rows().size() - 1;
            ASSERT_TRUE(model->removal().selection().contains(list->rows()[last]->path));
            ASSERT_EQ(list->selectedIndex(), last);
            ASSERT_TRUE(rowInView(*list, last));
            const int listHeight = list->viewport()->height();
            if (tick == Tick::mouse) {
                const QPoint at = list->checkbox(last - 1).center();
                QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &release);
            } else {
                test::pressKey(list, Qt::Key_Up);
                test::pressKey(list, Qt::Key_Space);
            }
            settle();
            ASSERT_TRUE(model->removal().selection().contains(list->rows()[last - 1]->path));
            ASSERT_LT(list->viewport()->height(), listHeight) << "the tray grew";
            ASSERT_TRUE(list->selectedIndex());
            EXPECT_TRUE(rowInView(*list, *list->selectedIndex())) << "the row the keys are on";
            EXPECT_TRUE(rowInView(*list, last - 1)) << "the row just ticked";
            const QString name = QStringLiteral("tray-grown-%1-%2").arg(window).arg(static_cast<int>(tick));
            saveListShot(screen, name + "-light.png");
        }
    }
}

// Rows ticked while the list was scrolled away from them, or chosen and then
// scrolled out of view, are not scrolled back to when the tray shows up.
TEST(FolderList, TheTrayShowingUpScrollsNothingIntoViewThatWasOutOfIt)
{
    auto model = manyRows(30);
    SpaceMapScreen screen(*model, false);
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(900, 726 - 46);
    screen.show();
    settle();
    FolderList* list = screen.list();
    list->select(0);
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_FALSE(rowInView(*list, 0));
    const int scrolledTo = bar->value();
    model->removal().toggle(*list->rows().front());
    settle();
    ASSERT_TRUE(screen.findChild<RemoveTray*>()->isVisible());
    EXPECT_EQ(bar->value(), scrolledTo) << "the list stays where it was scrolled to";
}

// The leftmost and rightmost pixels drawn on the line `y` between `from` and
// `to` that differ from the ground at `from`: the share bar's, when drawn.
std::optional<std::pair<int, int>> drawnSpan(const QImage& image, int y, int from, int to)
{
    const QColor ground = image.pixelColor(from, y);
    std::optional<std::pair<int, int>> span;
    for (int x = from; x < to; ++x)
        if (image.pixelColor(x, y) != ground) span = std::pair(span ? span->first : x, x);
    return span;
}

// Far down a folder of 80 short names, past what the list has drawn, lies
// one long name: every row's bar, the first ones' too, gives way to it from
// the start, so it shows whole when scrolled to, beside a bar as wide as the
// first row's. A name beyond ASCII is measured as surely as one within it,
// and a name of few but wide characters (capitals, Chinese, full-width
// letters) as surely as a long one.
TEST(FolderList, ANameFarDownNarrowsEveryBarFromTheStart)
{
    for (const QString& longName :
         {QStringLiteral("photos-from-the-old-laptop-backup-of-summer-2019-unsorted"),
          QString::fromUtf8(
              "\u00dcberweisungsbelege und Kontoausz\u00fcge der Jahre 2019 bis 2024 f\u00fcr die Steuer"),
          QString(30, QChar('W')), QString(24, QChar('M')),
          QString::fromUtf8("\u6570\u636e\u6587\u4ef6\u5939\u5907\u4efd\u4e8c\u3007\u4e8c\u56db\u5e74\u7167\u7247"),
          QString::fromUtf8("\uff22\uff21\uff23\uff2b\uff35\uff30\uff3f\uff12\uff10\uff12\uff14")}) {
        SCOPED_TRACE(longName.toStdString());
        auto model = manyRows(80, longName);
        FolderList list(*model);
        list.setAttribute(Qt::WA_DontShowOnScreen);
        list.resize(760, 420);
        list.show();
        settle();
        // Wide enough for the long name beside a bar of 60 pixels.
        const int name = static_cast<int>(std::ceil(QFontMetricsF(Theme::Fonts::body()).horizontalAdvance(longName)));
        const int wantedBar = 60;
        list.resize(list.width() - list.viewport()->width() + name + 8 + 194 + wantedBar, 420);
        settle();
        ASSERT_EQ(list.rows().size(), 81u);

        const auto barOf = [&](std::size_t row, const QString& shown) {
            const std::vector<test::DrawnText> drawn = test::drawnTexts(&list);
            const int middle = list.checkbox(row).center().y();
            std::optional<test::DrawnText> text, size;
            for (const test::DrawnText& t : drawn) {
                if (std::abs(t.box.center().y() - middle) >= FolderList::rowHeight / 2) continue;
                if (t.text == shown || t.text.contains(QChar(0x2026))) text = t;
                if (t.text.endsWith(" MB")) size = t;
            }
            EXPECT_TRUE(text && size);
            if (!text || !size) return std::optional<std::pair<int, int>>();
            EXPECT_TRUE(text->whole()) << text->describe();
            return drawnSpan(list.grab().toImage(), middle, int(text->box.right()) + 2, int(size->box.left()) - 2);
        };
        const auto first = barOf(0, "folder100");
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        const auto last = barOf(80, longName);
        ASSERT_TRUE(first && last) << "a share bar in both rows";
        EXPECT_EQ(first->first, last->first) << "bars of one width";
        EXPECT_NEAR(first->second - first->first + 1, wantedBar, 2);
    }
}

}  // namespace
}  // namespace lumetry
