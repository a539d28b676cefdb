#include "app/space/ConfirmMoveSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "app/space/CleanConfirmSheet.h"
#include "app/space/CleanerFixture.h"
#include "app/space/RemovalModel.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/live/WaitFor.h"
#include "tests/app/space/ShownTexts.h"

// Delivers a key to the shortcut map as the window system does; part of Qt's
// GUI library, where its own test tools reach it.
// Declared here without the defaults another test of this program gives it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace lumetry {
namespace {

const QString sheetSentence =
    QStringLiteral("They go to the Trash, so you can put them back. Empty the Trash to free the space.");
const QString oneItemSentence =
    QStringLiteral("It goes to the Trash, so you can put it back. Empty the Trash to free the space.");

SizeNode sheetItem(const std::string& relative, std::uint64_t bytes, std::vector<SizeNode> children = {},
                   std::optional<std::vector<std::string>> markers = std::nullopt)
{
    const std::string path = "/home/me/" + relative;
    return SizeNode{.name = path.substr(path.rfind('/') + 1),
                    .path = path,
                    .bytes = bytes,
                    .isDirectory = true,
                    .children = SizeNodeList(std::move(children)),
                    .markers = std::move(markers)};
}

// A project folder with its change history inside: warned about twice. (One
// holding a private folder never gets this far: the list refuses it.)
SizeNode warnedProject()
{
    return sheetItem("code/app", 2'400'000, {sheetItem("code/app/.git", 1'000'000)},
                     std::vector<std::string>{"package.json"});
}

void saveSheetShot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

QAbstractButton* sheetButton(QWidget& w, const QString& text)
{
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class ConfirmMoveSheetTest : public ::testing::Test {
protected:
    ConfirmMoveSheetTest() : removal("/home/me", {}, false, [](const std::vector<std::string>&) {})
    {
        removal.setAppNameLookup([](const std::string&) { return std::nullopt; });
        removal.setTrashRunner([](const std::vector<TrashItem>& items) {
            std::vector<TrashResult> results;
            for (const TrashItem& item : items)
                results.push_back({item.path, item.bytes, TrashResult::Outcome::moved("")});
            return results;
        });
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
    }
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    RemovalModel removal;
    QWidget host;
};

// Title, each item with its size and one line per warning, the total and
// what happens, worded by the count.
TEST_F(ConfirmMoveSheetTest, NamesEveryItemWithItsWarningsTheTotalAndWhereTheyGo)
{
    struct Case {
        const char* name;
        std::vector<SizeNode> items;
        QStringList before;  // the texts down to the first item's warnings
        QStringList after;   // the texts from the total on
    };
    const std::vector<Case> cases{
        {"one",
         {sheetItem("Downloads/installer", 1'260'000'000)},
         {"Delete 1 item?", "installer", "1.3 GB"},
         {"1 item, 1.3 GB", oneItemSentence, "Cancel", "Delete"}},
        {"three, one warned",
         {sheetItem("Downloads/installer", 1'260'000'000), warnedProject(),
          sheetItem("Downloads/archive", 3'000'000'000)},
         {"Delete 3 items?", "archive", "3.0 GB", "installer", "1.3 GB", "app", "2 MB"},
         {"3 items, 4.3 GB", sheetSentence, "Cancel", "Delete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removal.clearList();
        for (const SizeNode& item : c.items) removal.add(item);
        ConfirmMoveSheet sheet(removal, &host);
        sheet.show();
        settle();
        EXPECT_EQ(sheet.width(), 420);
        QStringList expected = c.before;
        for (const SizeNode& item : removal.selection().items)
            for (const std::string& caution : removal.cautions(item)) expected << QString::fromStdString(caution);
        expected << c.after;
        EXPECT_EQ(test::utf8(test::shownTexts(&sheet)), test::utf8(expected));
        saveSheetShot(sheet, QStringLiteral("sheet-%1-light.png").arg(c.name));
        Theme::ScopedScheme dark(Theme::Scheme::dark);
        settle();
        saveSheetShot(sheet, QStringLiteral("sheet-%1-dark.png").arg(c.name));
    }
    EXPECT_EQ(removal.cautions(warnedProject()).size(), 2u) << "the project is warned about twice";
}

// Return and Enter answer the button that has the keyboard alike in the
// delete and the quick clean confirmations: on "Cancel" the sheet closes with
// nothing changed; on the action nothing happens and the sheet stays.
TEST_F(ConfirmMoveSheetTest, ReturnAnswersTheFocusedButtonAlikeInBothConfirmations)
{
    struct Case {
        bool clean;  // the quick clean's confirmation, else the delete list's
        const char* focused;
        Qt::Key key;
        bool closes;
    };
    const Case cases[] = {
        {false, "Cancel", Qt::Key_Return, true},   {false, "Cancel", Qt::Key_Enter, true},
        {false, "Delete", Qt::Key_Return, false},  {false, "Delete", Qt::Key_Enter, false},
        {true, "Cancel", Qt::Key_Return, true},    {true, "Cancel", Qt::Key_Enter, true},
        {true, "Clean up", Qt::Key_Return, false}, {true, "Clean up", Qt::Key_Enter, false},
    };
    auto cleaner = CleanerFixture::model();
    removal.add(sheetItem("Downloads/installer", 1'260'000'000));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clean ? "clean, " : "delete, ") + c.focused + ", " +
                     QKeySequence(c.key).toString().toStdString());
        QDialog* dialog = nullptr;
        if (c.clean) {
            cleaner->askToConfirm();
            dialog = new CleanConfirmDialog(*cleaner, &host);
        } else {
            removal.setConfirming(true);
            dialog = new ConfirmMoveDialog(removal, &host);
        }
        const auto confirming = [&] { return c.clean ? cleaner->confirming() : removal.confirming(); };
        ASSERT_TRUE(confirming());
        dialog->setAttribute(Qt::WA_DontShowOnScreen);
        dialog->open();
        settle();
        QApplication::setActiveWindow(dialog);
        QAbstractButton* button = sheetButton(*dialog, QString::fromUtf8(c.focused));
        ASSERT_TRUE(button);
        button->setFocus();
        // As the window system delivers it: shortcuts first.
        if (!qt_sendShortcutOverrideEvent(button, 0, c.key, Qt::NoModifier, QString(), false, 1)) {
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &press);
        }
        settle();
        EXPECT_EQ(confirming(), !c.closes);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle);
        EXPECT_EQ(removal.selection().count(), 1u);
        EXPECT_EQ(cleaner->phase().kind, CleanerModel::Phase::Kind::ready);
        EXPECT_EQ(cleaner->ticked(), cleaner->plan()->allItemIDs());
        dialog->reject();
        delete dialog;
    }
}

// "Delete" moves the list and closes; on a list emptied meanwhile it does
// nothing and the sheet stays. Escape closes like "Cancel"; Return presses
// neither button.
TEST_F(ConfirmMoveSheetTest, DeleteOnAnEmptyListDoesNothingEscapeCancelsReturnPressesNothing)
{
    removal.add(sheetItem("Downloads/installer", 1'260'000'000));
    removal.deleteNow(removal.selection().items.front());
    ASSERT_TRUE(removal.confirming());
    auto* dialog = new ConfirmMoveDialog(removal, &host);
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    dialog->open();
    settle();

    // Return, as the window system delivers it (shortcuts first), with "Delete" focused.
    QAbstractButton* remove = sheetButton(*dialog, "Delete");
    ASSERT_TRUE(remove);
    QApplication::setActiveWindow(dialog);
    remove->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        if (qt_sendShortcutOverrideEvent(remove, 0, key, Qt::NoModifier, QString(), false, 1)) continue;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(remove, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(remove, &release);
    }
    settle();
    EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle) << "Return pressed Delete";
    EXPECT_TRUE(removal.confirming());
    EXPECT_TRUE(dialog->isVisible());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
    settle();
    EXPECT_FALSE(removal.confirming());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(removal.selection().count(), 1u) << "Escape leaves the list as it was";
    EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle);
    delete dialog;

    // The list empties while the sheet is up: "Delete" does nothing and the sheet stays.
    removal.setConfirming(true);
    dialog = new ConfirmMoveDialog(removal, &host);
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    dialog->open();
    removal.clearList();
    settle();
    EXPECT_TRUE(test::shownTexts(dialog).contains("Delete 0 items?"));
    EXPECT_TRUE(test::shownTexts(dialog).contains("0 items, 0 MB"));
    EXPECT_TRUE(test::shownTexts(dialog).contains(sheetSentence)) << "worded anew by the count";
    sheetButton(*dialog, "Delete")->click();
    settle();
    EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle);
    EXPECT_TRUE(removal.confirming());
    EXPECT_TRUE(dialog->isVisible());

    // With something listed again, "Delete" starts the move and closes the sheet.
    removal.add(sheetItem("Downloads/archive", 3'000'000'000));
    settle();
    sheetButton(*dialog, "Delete")->click();
    EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::running);
    settle();
    EXPECT_FALSE(removal.confirming());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(waitFor([&] { return !removal.isRunning(); }));
    delete dialog;
}

// The sheet opens on "Cancel" and Tab goes along the buttons as they stand,
// "Delete" next: the same count of Tabs as in the quick clean's sheet.
TEST_F(ConfirmMoveSheetTest, TabGoesFromCancelToDeleteAsTheButtonsStand)
{
    removal.add(sheetItem("Downloads/installer", 1'260'000'000));
    removal.setConfirming(true);
    QWidget window;
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* dialog = new ConfirmMoveDialog(removal, &window);
    dialog->open();
    ASSERT_TRUE(test::waitForSheet());
    EXPECT_EQ(test::tabWalk(*dialog, 3), (std::vector<std::string>{"Cancel", "Delete", "Cancel", "Delete"}));
    delete dialog;

    // A list too long to show whole is a stop of its own, after the buttons.
    for (int i = 0; i < 20; ++i) removal.add(sheetItem("Downloads/part" + std::to_string(i), 10'000'000));
    dialog = new ConfirmMoveDialog(removal, &window);
    dialog->open();
    ASSERT_TRUE(test::waitForSheet());
    const std::vector<std::string> walk = test::tabWalk(*dialog, 3);
    EXPECT_EQ(walk, (std::vector<std::string>{"Cancel", "Delete", "QScrollArea \"\"", "Cancel"}));
    delete dialog;
}

// Opened by a key, the sheet shows its ring on "Cancel" at once, as the rest
// of the app shows where the keyboard is; opened by a click, none until the
// keyboard moves in it.
TEST_F(ConfirmMoveSheetTest, OpenedByAKeyCancelShowsItsRingAtOnce)
{
    removal.add(sheetItem("Downloads/installer", 1'260'000'000));
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "opened by a key" : "opened by a click");
        QWidget window;
        ConfirmMoveDialog* dialog = nullptr;
        test::openByButton(window, "Delete", byKey, [&] {
            removal.setConfirming(true);
            dialog = new ConfirmMoveDialog(removal, &window);
            dialog->open();
        });
        ASSERT_TRUE(test::waitForSheet());
        QAbstractButton* cancel = sheetButton(*dialog, "Cancel");
        ASSERT_TRUE(cancel);
        EXPECT_EQ(QApplication::focusWidget(), cancel);
        EXPECT_EQ(FocusRing::shown(*cancel), byKey);
        if (byKey) saveSheetShot(*dialog, "sheet-opened-by-key.png");
        delete dialog;
    }
}

// A list too long to show whole takes the keyboard on Tab, and a ring around
// it shows where the keyboard is, in both appearances; arrows then scroll it.
TEST_F(ConfirmMoveSheetTest, AListThatScrollsShowsItsRingWithTheKeyboard)
{
    for (int i = 0; i < 20; ++i) removal.add(sheetItem("Downloads/part" + std::to_string(i), 10'000'000));
    removal.setConfirming(true);
    QWidget window;
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* dialog = new ConfirmMoveDialog(removal, &window);
    dialog->open();
    ASSERT_TRUE(test::waitForSheet());
    auto* list = qobject_cast<QAbstractScrollArea*>(test::tabUntil(
        *dialog, [](QWidget* w) { return qobject_cast<QAbstractScrollArea*>(w) != nullptr; }, 4));
    ASSERT_TRUE(list);
    EXPECT_TRUE(FocusRing::shown(*list));
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme shown(scheme);
        QCoreApplication::processEvents();
        list = dialog->findChild<QAbstractScrollArea*>();
        ASSERT_TRUE(list && list->hasFocus());
        const QImage focused = dialog->grab().toImage();
        saveSheetShot(*dialog,
                      scheme == Theme::Scheme::dark ? "sheet-list-ring-dark.png" : "sheet-list-ring-light.png");
        list->clearFocus();
        QCoreApplication::processEvents();
        const QImage plain = dialog->grab().toImage();
        const QRect around = QRect(list->mapTo(dialog, QPoint(0, 0)), list->size());
        EXPECT_GE(test::changedPixels(focused, plain, around), 400) << "the ring goes round the list";
        list->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    test::pressKey(list, Qt::Key_Down);
    EXPECT_GT(bar->value(), 0) << "the keys scroll the list";
    // End and Home go to the bottom and the top, with or without Ctrl.
    auto* scroll = qobject_cast<QScrollArea*>(list);
    ASSERT_TRUE(scroll && scroll->widget());
    const QList<QWidget*> blocks = scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(blocks.size(), 20);
    for (const Qt::KeyboardModifiers with :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(with == Qt::NoModifier ? "alone" : "with Ctrl");
        test::pressKey(list, Qt::Key_End, with);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_TRUE(test::inView(*blocks.back())) << "the last item shows";
        EXPECT_FALSE(test::inView(*blocks.front()));
        test::pressKey(list, Qt::Key_Home, with);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(test::inView(*blocks.front())) << "the first item shows";
        EXPECT_FALSE(test::inView(*blocks.back()));
        EXPECT_TRUE(list->hasFocus());
    }
    delete dialog;
}

}  // namespace
}  // namespace lumetry
