/*
 * Checks the confirmation of a quick clean on the sample plan: its text for a given set of ticks,
 * and how the dialog answers keys and takes focus. The text cases put a bare CleanConfirmSheet
 * over a model narrowed by ticking(). The dialog tests call askToConfirm() on a fully ticked model
 * first, then open a CleanConfirmDialog on that model. Dialog and test share the model, so its
 * confirming() flag and phase show what a key did, and it is declared first to outlive the
 * widgets.
 */
#include "app/space/CleanConfirmSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/kit/FocusRing.h"
#include "app/space/CleanerFixture.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/live/WaitFor.h"

namespace lumetry {
namespace {

// Unticks every item of the sample except the given paths.
std::unique_ptr<CleanerModel> ticking(const std::vector<std::string>& keep)
{
    // The sample of the layout that has Xcode groups, which go to the Trash.
    auto model = CleanerFixture::model(PathProfile::mac);
    // The sample starts fully ticked, so one toggle unticks an item; toggling the kept paths would
    // drop them instead. A path in `keep` that the sample doesn't hold is passed over silently.
    for (const std::string& id : CleanerFixture::plan(PathProfile::mac).allItemIDs())
        if (std::find(keep.begin(), keep.end(), id) == keep.end()) model->toggle(id);
    return model;
}

TEST(CleanConfirmSheet, ListsTickedGroupsAndSaysWhatIsDeletedAndWhatIsMoved)
{
    struct Case {
        const char* name;
        std::vector<std::string> ticked;
        QString title;
        QStringList groups;
        QStringList sentences;
    };
    const std::string caches = "/Users/me/Library/Caches/";
    const std::string derived = "/Users/me/Library/Developer/Xcode/DerivedData/";
    // A group with nothing ticked gets no line. In the mixed case 2.1 GB deleted and 2.2 GB moved
    // make the title's 4.3 GB, and the sentence on deleting stands before the one on moving.
    const std::vector<Case> cases{
        {"only deletions",
         {"/Users/me/.npm/_cacache"},
         "Clean up 3.1 GB?",
         {"Developer caches\t1 item, deleted\t3.1 GB"},
         {"Delete 3.1 GB. This can't be undone, and the files rebuild on their own."}},
        {"only moves",
         {derived + "Lumetry-abqzy", derived + "Tidebrook-cdefg"},
         "Clean up 3.1 GB?",
         {"Xcode build files\t2 items, to the Trash\t3.1 GB"},
         {"Move 3.1 GB to the Trash. You can put it back, and emptying the Trash frees the space."}},
        {"both, partly ticked",
         {caches + "com.spotify.client", caches + "Firefox", derived + "Lumetry-abqzy"},
         "Clean up 4.3 GB?",
         {"App caches\t2 items, deleted\t2.1 GB", "Xcode build files\t1 item, to the Trash\t2.2 GB"},
         {"Delete 2.1 GB. This can't be undone, and the files rebuild on their own.",
          "Move 2.2 GB to the Trash. You can put it back, and emptying the Trash frees the space."}},
    };
    for (const Case& c : cases) {
        auto model = ticking(c.ticked);
        CleanConfirmSheet sheet(*model);
        EXPECT_EQ(sheet.title(), c.title) << c.name;
        EXPECT_EQ(sheet.groupLines(), c.groups) << c.name;
        EXPECT_EQ(sheet.sentences(), c.sentences) << c.name;
        EXPECT_EQ(sheet.width(), 440);
        // Pictures are saved only when the variable names a folder; an ordinary run writes none.
        if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty()) {
            sheet.grab().save(QString::fromLocal8Bit(dir) + "/clean-confirm-" + QString::fromUtf8(c.name) + ".png");
        }
    }
}

TEST(CleanConfirmSheet, EscapeClosesLikeCancelAndChangesNothing)
{
    auto model = CleanerFixture::model();
    model->askToConfirm();
    ASSERT_TRUE(model->confirming());
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    auto* dialog = new CleanConfirmDialog(*model, &host);
    // Closing hands the dialog to Qt for deletion, so the pointer must not be used after the
    // Escape below; only the model is asked from there on.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DontShowOnScreen);
    dialog->open();
    // Sent straight to the dialog, the key is handled before sendEvent returns, so the checks can
    // follow without waiting.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &escape);
    EXPECT_FALSE(model->confirming());
    EXPECT_EQ(model->phase().kind, CleanerModel::Phase::Kind::ready);
    EXPECT_EQ(model->ticked(), model->plan()->allItemIDs());
    // Return presses nothing either.
    model->askToConfirm();
    auto* again = new CleanConfirmDialog(*model, &host);
    again->setAttribute(Qt::WA_DontShowOnScreen);
    again->open();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(again, &enter);
    // A pressed "Clean up" would have left the ready phase at once, since clean() changes the
    // phase before it returns.
    EXPECT_EQ(model->phase().kind, CleanerModel::Phase::Kind::ready);
    delete again;
}

// The sheet opens on "Cancel" and Tab goes along the buttons as they stand,
// "Clean up" next: the same count of Tabs as in the delete sheet.
TEST(CleanConfirmSheet, TabGoesFromCancelToCleanUpAsTheButtonsStand)
{
    auto model = CleanerFixture::model();
    model->askToConfirm();
    ASSERT_TRUE(model->confirming());
    QWidget window;
    window.resize(600, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* dialog = new CleanConfirmDialog(*model, &window);
    dialog->open();
    ASSERT_TRUE(test::waitForSheet());
    // Three Tabs give four names, the starting one included. With two buttons the walk wraps after
    // "Clean up", so each name comes twice.
    EXPECT_EQ(test::tabWalk(*dialog, 3), (std::vector<std::string>{"Cancel", "Clean up", "Cancel", "Clean up"}));
    delete dialog;
}

// Opened by a key, the sheet shows its ring on "Cancel" at once; opened by a
// click, none until the keyboard moves in it.
TEST(CleanConfirmSheet, OpenedByAKeyCancelShowsItsRingAtOnce)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "opened by a key" : "opened by a click");
        auto model = CleanerFixture::model();
        QWidget window;
        CleanConfirmDialog* dialog = nullptr;
        // The dialog is made inside the callback so that it opens in answer to the key or click
        // itself, which is what decides the ring.
        test::openByButton(window, "Clean up", byKey, [&] {
            model->askToConfirm();
            dialog = new CleanConfirmDialog(*model, &window);
            dialog->open();
        });
        ASSERT_TRUE(test::waitForSheet());
        QWidget* cancel = QApplication::focusWidget();
        ASSERT_TRUE(cancel && test::buttonNamed("Cancel")(cancel));
        EXPECT_EQ(FocusRing::shown(*cancel), byKey);
        delete dialog;
    }
}

}  // namespace
}  // namespace lumetry
