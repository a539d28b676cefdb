#include "app/entry/LaunchRefusal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sstream>

namespace lumetry {
namespace {

const QString refusedSentence = "Lumetry can't start: the folder for its lock, /home/ann/.local/share/Lumetry, isn't "
                                "safe to use (it belongs to another user); ask the computer's administrator to make "
                                "it yours or remove it, then start Lumetry again.";

TEST(LaunchRefusal, TheWindowSaysTheSentenceAsItIsWithOneButton)
{
    // Markup in a path is shown as typed.
    for (const QString& sentence : {refusedSentence, QString("Lumetry can't start: /tmp/<b>x</b> can't be locked.")}) {
        SCOPED_TRACE(sentence.toStdString());
        const std::unique_ptr<QMessageBox> box = LaunchRefusal::window(sentence);
        EXPECT_EQ(box->windowTitle(), "Lumetry");
        EXPECT_EQ(box->text(), sentence);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front()->text(), "Quit");
        EXPECT_EQ(box->escapeButton(), box->buttons().front());
    }
}

// Started from the desktop, a refusal shows the window; a script's launch,
// and one with no display to show it on, say it on standard error alone.
TEST(LaunchRefusal, OnlyADesktopLaunchShowsTheWindow)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* platform;
        bool display;
        bool shows;
    };
    const Case cases[] = {
        {{"lumetry"}, "", true, true},
        {{"lumetry"}, "xcb", true, true},
        {{"lumetry"}, "wayland", true, true},
        {{"lumetry", "--history-db", "/tmp/h.sqlite"}, "", true, true},
        {{"lumetry"}, "", false, false},
        {{"lumetry"}, "offscreen", true, false},
        {{"lumetry"}, "minimal", true, false},
        {{"lumetry", "--capture", "/tmp/shots"}, "", true, false},
        {{"lumetry", "--status", "/tmp/status.txt"}, "xcb", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + " on '" + c.platform + (c.display ? "' with" : "' without") + " a display");
        EXPECT_EQ(LaunchRefusal::showsWindow(c.arguments, c.platform, c.display), c.shows);
    }
    // This test runs offscreen: nobody would press the button.
    EXPECT_FALSE(LaunchRefusal::showsWindow({"lumetry"}));
}

// The refusal keeps its line on standard error, and the window it shows
// holds the same sentence until its button is pressed; the status is the
// refusal's.
TEST(LaunchRefusal, ARefusalWithTheWindowSaysTheSentenceInBothPlaces)
{
    QString shown;
    int buttons = -1;
    // Presses the window's one button once it is up; closes whatever is left at the deadline.
    QDeadlineTimer deadline(20000);
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            shown = box->text();
            buttons = int(box->buttons().size());
            box->buttons().front()->click();
        } else if (deadline.hasExpired()) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox*>(w)) w->close();
        }
    });
    press.start();
    std::ostringstream err;
    EXPECT_EQ(LaunchRefusal::refuse(refusedSentence, err, 1, true), 1);
    press.stop();
    EXPECT_EQ(err.str(), refusedSentence.toStdString() + "\n");
    EXPECT_EQ(shown, refusedSentence);
    EXPECT_EQ(buttons, 1);

    std::ostringstream alone;
    EXPECT_EQ(LaunchRefusal::refuse(refusedSentence, alone, 2, false), 2);
    EXPECT_EQ(alone.str(), refusedSentence.toStdString() + "\n");
}

}  // namespace
}  // namespace lumetry
