/*
 * Exercises a confirmation dialog from the outside: its texts, its answers to keys and clicks, the
 * fill of its action button and its colours when the scheme changes. The tests build their sheets
 * from quitContent, whose flag switches between a plain quit and a force quit, and read an answer
 * as a QDialog result. Sheets that are shown or run get WA_DontShowOnScreen first, so they are
 * laid out and take events without a window appearing.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/kit/ConfirmSheet.h"
#include "app/kit/Theme.h"

using namespace lumetry;

namespace {

ConfirmSheet::Content quitContent(bool destructive)
{
    // The tags in the title tell plain text from rich: a QLabel left at its automatic format would
    // take them for markup and show a bold word.
    return {.title = "Quit <b>Slack</b>?",
            .sentences = {"Lumetry asks Slack's windows to close, as their close buttons do.",
                          "This frees about 300 MB of memory."},
            .action = destructive ? "Force quit" : "Quit",
            .destructive = destructive};
}

void press(QWidget& w, Qt::Key key)
{
    // sendEvent delivers before it returns and doesn't take ownership, so the event can live on
    // the stack and the caller can check the result at once. The key goes to the sheet itself, not
    // to its focused child.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &down);
}

}  // namespace

TEST(ConfirmSheetTest, ShowsItsTextsPlainlyAndTheButtonRow)
{
    ConfirmSheet sheet(quitContent(false));
    EXPECT_EQ(sheet.titleLabel()->text(), "Quit <b>Slack</b>?");
    EXPECT_EQ(sheet.titleLabel()->textFormat(), Qt::PlainText);
    // A wrong count stops the test here, since the second label is indexed below.
    ASSERT_EQ(sheet.sentenceLabels().size(), 2);
    EXPECT_EQ(sheet.sentenceLabels()[1]->text(), "This frees about 300 MB of memory.");
    EXPECT_EQ(sheet.cancelButton()->text(), "Cancel");
    EXPECT_EQ(sheet.actionButton()->text(), "Quit");
    EXPECT_EQ(sheet.width(), ConfirmSheet::sheetWidth);
}

// Escape cancels; Return confirms a quit but never a force quit, where it
// answers the focused "Cancel".
TEST(ConfirmSheetTest, KeysAnswerAsTheDeleteConfirmationDoes)
{
    struct Case {
        bool destructive;
        Qt::Key key;
        int result;
    } cases[] = {
        {false, Qt::Key_Escape, QDialog::Rejected},
        {true, Qt::Key_Escape, QDialog::Rejected},
        {false, Qt::Key_Return, QDialog::Accepted},
        {true, Qt::Key_Return, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        ConfirmSheet sheet(quitContent(c.destructive));
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        // Neither Rejected (0) nor Accepted (1), so a key that leaves the sheet open fails the
        // comparison.
        int result = -1;
        QObject::connect(&sheet, &QDialog::finished, [&](int r) { result = r; });
        sheet.show();
        press(sheet, c.key);
        EXPECT_EQ(result, c.result) << c.destructive << " " << c.key;
    }
}

// A destructive action doesn't wear the accent of a default button: it is
// filled in coral, light and dark, while Return answers the focused "Cancel".
TEST(ConfirmSheetTest, ADestructiveActionIsFilledInCoral)
{
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme in(scheme);
        for (bool destructive : {false, true}) {
            ConfirmSheet sheet(quitContent(destructive));
            sheet.setAttribute(Qt::WA_DontShowOnScreen);
            sheet.show();
            QAbstractButton* action = sheet.actionButton();
            const QImage image = action->grab().toImage();
            // Beside the label, inside the rounded corners.
            const QColor fill = image.pixelColor(6, image.height() / 2);
            const Theme::Color& want = destructive ? Theme::coral : Theme::accent;
            EXPECT_EQ(fill.rgb(), want.resolve(scheme).rgb())
                << (destructive ? "destructive" : "plain")
                << (scheme == Theme::Scheme::dark ? " in dark" : " in light");
            // Checked both ways: a plain sheet must not start with its focus on "Cancel".
            EXPECT_EQ(sheet.focusWidget() == sheet.cancelButton(), destructive);
        }
    }
}

TEST(ConfirmSheetTest, ButtonsAnswer)
{
    for (bool action : {false, true}) {
        ConfirmSheet sheet(quitContent(true));
        sheet.setAttribute(Qt::WA_DontShowOnScreen);
        // exec() blocks in its own event loop, so the click is queued beforehand and fires once
        // that loop runs.
        QTimer::singleShot(0, &sheet, [&] { (action ? sheet.actionButton() : sheet.cancelButton())->click(); });
        EXPECT_EQ(sheet.exec(), action ? QDialog::Accepted : QDialog::Rejected);
    }
}

// The sheet is open while the appearance changes: its ground and its texts
// take the new scheme's colours at once.
TEST(ConfirmSheetTest, FollowsAChangeOfAppearanceWhileOpen)
{
    const Theme::Scheme before = Theme::scheme();
    ConfirmSheet sheet(quitContent(false));
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.show();
    QCoreApplication::sendPostedEvents();
    // Started in light, the first step is already a change; started in dark, the second is. Either
    // way both directions are covered.
    for (Theme::Scheme scheme : {Theme::Scheme::dark, Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::setScheme(scheme);
        // No event loop runs between setScheme and these checks, so colours updated by a posted
        // event would come too late.
        const QImage image = sheet.grab().toImage();
        EXPECT_EQ(image.pixelColor(3, 3).rgb(), Theme::win.resolve(scheme).rgb());
        EXPECT_EQ(sheet.titleLabel()->palette().color(QPalette::WindowText), Theme::ink.resolve(scheme));
        EXPECT_EQ(sheet.sentenceLabels()[0]->palette().color(QPalette::WindowText), Theme::ink2.resolve(scheme));
    }
    Theme::setScheme(before);
}
