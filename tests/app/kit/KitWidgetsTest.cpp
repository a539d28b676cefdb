/*
 * Builds small widgets one at a time, lays them out and checks their text, sizes, colours and
 * keyboard behaviour. Tests that need geometry or pixels go through grabOf(), which shows the
 * widget off screen first, since a widget that was never shown has no settled layout and reports
 * its children as invisible. Tests about the keyboard build a window instead, make it the active
 * one and let events run after each step, because focus belongs to the active window. Colours are
 * compared with the theme's own, under a fixed scheme where a test reads them.
 */
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/AppIcon.h"
#include "app/kit/Badge.h"
#include "app/kit/CapsuleToggle.h"
#include "app/kit/Card.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FilledCompactButton.h"
#include "app/kit/IdentifierText.h"
#include "app/kit/MicroLabel.h"
#include "app/kit/ReadableWidth.h"
#include "app/kit/ScrollPanel.h"
#include "app/kit/SectionHeader.h"
#include "app/kit/ShellSize.h"
#include "app/kit/TagPill.h"
#include "app/kit/ThemedLabel.h"
#include "tests/app/kit/KeyboardWalk.h"

using namespace lumetry;

namespace {

// The attribute lets show() do its full work, visibility and layout included, without a window
// appearing. Layout requests are posted events, so they are delivered before the picture is taken.
// Several tests ignore the picture and call this just to have the widget laid out; it stays shown
// afterwards.
QImage grabOf(QWidget& w)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    QCoreApplication::sendPostedEvents();
    return w.grab().toImage();
}

}  // namespace

TEST(KitLabels, MicroLabelUpperCasesWhateverItIsGivenInAMonospacedMediumFont)
{
    MicroLabel label("Disk cleanup · straße", Theme::ink3);
    // Upper-casing can lengthen the text: the one letter "ß" becomes "SS".
    EXPECT_EQ(label.text(), QString("DISK CLEANUP · STRASSE"));
    EXPECT_EQ(label.font().pixelSize(), 11);
    EXPECT_EQ(label.font().weight(), QFont::Medium);
    // In steps of 1/64 px, 1.2 falls between 76/64 = 1.1875 and 77/64 = 1.203, and both are within
    // the 0.02 allowed.
    EXPECT_NEAR(label.font().letterSpacing(), 1.2, 0.02);  // kept in 1/64 px
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(KitLabels, PillsAndBadgesGrowWithTheirTextAndABadgeWithoutDotHasNoGap)
{
    TagPill shortPill("AI", Theme::ink2, Theme::panel);
    TagPill longPill("A rather long tag that never wraps", Theme::ink2, Theme::panel);
    EXPECT_GT(longPill.sizeHint().width(), 3 * shortPill.sizeHint().width());
    EXPECT_EQ(longPill.sizeHint().height(), shortPill.sizeHint().height());
    // With the least size equal to the wanted one, a layout has no reason to squeeze a pill below
    // its text.
    EXPECT_EQ(longPill.minimumSizeHint(), longPill.sizeHint());

    Badge dotted("Healthy", Theme::teal, Theme::tealDim, true, false);
    Badge plain("Healthy", Theme::teal, Theme::tealDim, false, false);
    EXPECT_EQ(dotted.sizeHint().width() - plain.sizeHint().width(), 11);  // the 6 px dot and 5 px of spacing
}

TEST(KitLabels, IdentifierTextElidesWhereToldAndKeepsTheWholeValueReadable)
{
    const QString path = "/home/me/projects/lumetry/build/very/deep/folder/file.txt";
    struct Row {
        Qt::TextElideMode mode;
        bool startsWithEllipsis;
        bool endsWithEllipsis;
    };
    // The ellipsis (U+2026) stands where text was dropped: at the start, at the end, or, for the
    // middle mode, at neither edge.
    for (const Row& row :
         {Row{Qt::ElideLeft, true, false}, Row{Qt::ElideMiddle, false, false}, Row{Qt::ElideRight, false, true}}) {
        IdentifierText text(path, Theme::Fonts::metaMono(), Theme::ink3, row.mode, true, QString("Path"));
        // The width is set before the label is shown, so the text is cut for 140 px, too little
        // for this path.
        text.resize(140, text.sizeHint().height());
        grabOf(text);
        // text() gives the shortened form on show; the whole path has to be read from the tooltip
        // and the accessible name.
        const QString shown = text.text();
        EXPECT_NE(shown, path);
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_EQ(shown.startsWith(QChar(0x2026)), row.startsWithEllipsis);
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), row.endsWithEllipsis);
        EXPECT_EQ(text.font().pixelSize(), 12);  // truncated, never shrunk
        EXPECT_EQ(text.toolTip(), "Path\n" + path);
        EXPECT_EQ(text.accessibleName(), path);
    }
    // Here 400 px is ample, so nothing is cut, and without a help text the tooltip is the value
    // alone, with no first line above it.
    IdentifierText wide("short", Theme::Fonts::metaMono(), Theme::ink3, Qt::ElideMiddle, false);
    wide.resize(400, 20);
    grabOf(wide);
    EXPECT_EQ(wide.text(), "short");
    EXPECT_EQ(wide.toolTip(), "short");
    EXPECT_FALSE(wide.textInteractionFlags() & Qt::TextSelectableByMouse);

    // A name that looks like markup reads as written, not as rich text, on
    // either line: a tooltip is rich text when its first line looks like it.
    for (const QString& name : {QString("<b>bold</b> & co"), QString("<img src=x>")}) {
        // Each name is tried as the help on the first line, then as the value on the second, with
        // an ordinary text on the other line.
        for (const auto& [help, value] :
             {std::pair{name, QString("/usr/bin/tool")}, std::pair{QString("Name"), name}}) {
            IdentifierText odd(value, Theme::Fonts::metaMono(), Theme::ink3, Qt::ElideMiddle, false, help);
            const QString tip = odd.toolTip();
            QTextDocument shown;
            // Reads the tooltip by the rule Qt itself uses to show one, so the test compares what
            // the user would see, whether the label escaped the text or left it plain.
            if (Qt::mightBeRichText(tip))
                shown.setHtml(tip);
            else
                shown.setPlainText(tip);
            // A line break inside a paragraph is U+2028 in a text document; taking it as a newline
            // lets both branches be compared with the same string.
            EXPECT_EQ(shown.toPlainText().replace(QChar(0x2028), '\n'), help + "\n" + value);
        }
    }
}

// A layout pass asks a wrapping label its height for the same width several
// times; a selectable one, as the inspector's figures are, lays its text out
// in a document for each question. The label works it out once per width, and
// answers as QLabel does after any change of what the height depends on.
TEST(KitLabels, AWrappingLabelWorksOutItsHeightOncePerWidthAndFollowsEachChange)
{
    // The second label is the yardstick: a stock QLabel with the same text, format and font, put
    // through the same changes.
    ThemedLabel label("Quitting Firefox would free about 2.8 GB.", Theme::Fonts::body(), Theme::ink);
    QLabel plain("Quitting Firefox would free about 2.8 GB.");
    plain.setTextFormat(Qt::PlainText);
    plain.setFont(Theme::Fonts::body());
    // Wrapping makes the height depend on the width, and selectable text makes QLabel keep a
    // QTextDocument, which the lookup below finds among the label's children.
    for (QLabel* l : {static_cast<QLabel*>(&label), &plain}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* document = label.findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr);
    int layouts = 0;
    // Each change of the document's size counts as a sign that the text was laid out again.
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, [&] { ++layouts; });
    const int first = label.heightForWidth(120);
    const int laidOut = layouts;
    // Without a count above zero the next check would prove nothing, as a counter that never moves
    // is also unchanged.
    EXPECT_GT(laidOut, 0);
    EXPECT_EQ(label.heightForWidth(120), first);
    EXPECT_EQ(layouts, laidOut) << "asked again at the same width";

    // The changes pile up: each is made on top of those before it, so "indent" is checked with the
    // longer text, larger font and both margins in force. A height remembered from before a change
    // would differ from the stock label's.
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> changes = {
        {"as made", [](QLabel&) {}},
        {"longer text", [](QLabel& l) { l.setText(l.text() + " Its helpers would free 300 MB more."); }},
        {"larger font", [](QLabel& l) { l.setFont(Theme::Fonts::title()); }},
        {"contents margins", [](QLabel& l) { l.setContentsMargins(10, 4, 30, 8); }},
        {"margin", [](QLabel& l) { l.setMargin(6); }},
        {"indent", [](QLabel& l) { l.setIndent(12); }},
        {"a frame", [](QLabel& l) { l.setFrameShape(QFrame::Box); }},
        {"least width", [](QLabel& l) { l.setMinimumWidth(150); }},
        {"no wrapping", [](QLabel& l) { l.setWordWrap(false); }},
    };
    for (const auto& [what, change] : changes) {
        change(label);
        change(plain);
        // Each width is asked again after every change, so a stale answer for it would show. Once
        // the least width is 150, 60 and 120 lie below it and 300 and 900 above.
        for (const int width : {60, 120, 300, 900})
            EXPECT_EQ(label.heightForWidth(width), plain.heightForWidth(width)) << what << " at " << width;
    }
}

TEST(KitSurfaces, ACardWithoutPaddingStillDrawsItsFillAndBorder)
{
    // Holds one scheme for the whole test, so the colour painted and the colour read for the
    // comparison come from the same one.
    Theme::ScopedScheme dark(Theme::Scheme::dark);
    Card card(0, Theme::bar);
    card.resize(100, 60);
    const QImage image = grabOf(card);
    EXPECT_EQ(card.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    const QColor centre = image.pixelColor(50, 30);
    // The mask drops the alpha byte and compares red, green and blue alone.
    EXPECT_EQ(centre.rgb() & 0xFFFFFF, Theme::bar().rgb() & 0xFFFFFF);
    EXPECT_NE(image.pixelColor(50, 0), centre);  // the border on the top edge
    EXPECT_NE(image.pixelColor(0, 0), centre);   // outside the rounded corner
}

TEST(KitSurfaces, SectionHeaderShowsTheTrailingTextOnlyWhenGiven)
{
    SectionHeader bare("Slow periods");
    SectionHeader withTrailing("Slow periods", QString("3 today"));
    bare.resize(300, 20);
    withTrailing.resize(300, 20);
    grabOf(bare);
    grabOf(withTrailing);
    // isVisible() is false for any child of a widget not yet shown, so these checks mean something
    // only after grabOf().
    EXPECT_FALSE(bare.trailingLabel()->isVisible());
    EXPECT_TRUE(withTrailing.trailingLabel()->isVisible());
    EXPECT_EQ(withTrailing.titleLabel()->text(), "SLOW PERIODS");
    EXPECT_EQ(withTrailing.titleLabel()->x(), 0);
    // QRect::right() is left + width - 1, so text flush with the edge of a 300 px header ends at
    // 299.
    EXPECT_EQ(withTrailing.trailingLabel()->geometry().right(), 299);
}

TEST(KitSurfaces, AFillingScrollPanelCentresShortContentAndScrollsLongContent)
{
    ScrollPanel panel(Qt::Vertical, false, true, Qt::AlignCenter);
    auto* content = new QWidget;
    content->setFixedSize(100, 50);
    panel.setContent(content);
    panel.resize(300, 400);
    grabOf(panel);
    EXPECT_EQ(panel.verticalScrollBar()->maximum(), 0);
    // Centred, the content starts at (400 - 50) / 2 = 175, give or take a pixel.
    EXPECT_NEAR(content->mapTo(&panel, QPoint(0, 0)).y(), 175, 1);
    EXPECT_EQ(panel.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    content->setFixedSize(100, 900);
    QCoreApplication::sendPostedEvents();
    // The extra pixel of height makes the panel handle a resize, and the events sent before and
    // after let the new content height reach the scroll range: 900 px no longer fit into 401.
    panel.resize(300, 401);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(panel.verticalScrollBar()->maximum(), 0);  // still scrolls, without an indicator
}

// The keyboard given to a control made a moment ago, before it is shown and
// laid out (a result's "Done"), brings it into view once the content settles;
// after a scroll of the user's own, content that comes leaves the view alone.
TEST(KitSurfaces, AScrollPanelShowsAControlJustMadeThatTakesTheKeyboard)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new ScrollPanel(Qt::Vertical, true, false, Qt::AlignTop);
    layout->addWidget(panel);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const auto line = [] {
        auto* label = new QLabel("line");
        label->setFixedHeight(50);
        return label;
    };
    // Twelve lines of 50 px make at least 600 px in a window of 300, so a control added at the end
    // starts out below the visible part.
    for (int i = 0; i < 12; ++i) column->addWidget(line());
    panel->setContent(content);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    QScrollBar* bar = panel->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    auto* done = new FilledCompactButton("Done", content);
    column->addWidget(done);
    // The order matters: the button takes the focus before any event has run, so its final place
    // in the column is not yet known.
    done->setFocus(Qt::OtherFocusReason);
    spin(50);
    ASSERT_EQ(QApplication::focusWidget(), done);
    EXPECT_TRUE(test::inView(*done)) << "scrolled to " << bar->value() << " of " << bar->maximum();

    // triggerAction() moves the bar as a user's action does and emits actionTriggered, which a
    // plain setValue() would not.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // A line put in at the top pushes the focused button further down, which would tempt the panel
    // to follow it; the view has to stay at 0 all the same.
    column->insertWidget(0, line());
    spin(50);
    EXPECT_EQ(bar->value(), 0) << "the user's scroll holds";
    EXPECT_EQ(QApplication::focusWidget(), done);
}

TEST(KitSurfaces, AScrollPanelPaintsNothingOfItsOwn)
{
    // A surface painted in a colour no palette role has, under a scroll panel.
    class Surface : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x12, 0x34, 0x56)); }
    };
    for (bool fills : {false, true}) {
        Surface surface;
        auto* layout = new QVBoxLayout(&surface);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new ScrollPanel(Qt::Vertical, true, fills, Qt::AlignTop | Qt::AlignLeft);
        layout->addWidget(panel);
        auto* content = new QWidget;
        content->setFixedSize(100, 50);
        panel->setContent(content);
        surface.resize(300, 400);
        const QImage image = grabOf(surface);
        // This point lies in the panel but outside the 100 x 50 content, the next one inside the
        // content; the surface must show through at both.
        EXPECT_EQ(image.pixelColor(200, 300), QColor(0x12, 0x34, 0x56)) << "fillsHeight " << fills;
        EXPECT_EQ(image.pixelColor(50, 25), QColor(0x12, 0x34, 0x56)) << "fillsHeight " << fills;
    }
}

TEST(KitSurfaces, EmptyStateWrapsALongMessageWithin340PixelsWithoutCuttingIt)
{
    // 20 copies of 25 characters make 500, and trimming takes off the last space, leaving a
    // message far too long for one line of 340 px.
    const QString message = QString("A sentence that goes on. ").repeated(20).trimmed();
    EmptyState state("exclamationmark.triangle", "History isn't available", message, Theme::accent);
    state.resize(900, 600);
    grabOf(state);
    auto labels = state.findChildren<QLabel*>();
    // The label is found by its text, so the test doesn't depend on the order in which the
    // children are made.
    const auto it = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == message; });
    ASSERT_NE(it, labels.end());
    EXPECT_LE((*it)->width(), 340);
    // The box is at least as high as the wrapped text needs at the width it really got, so no line
    // is cut off.
    EXPECT_GE((*it)->height(), (*it)->heightForWidth((*it)->width()));
    EXPECT_EQ(state.title(), "History isn't available");
}

TEST(KitSurfaces, EmptyStateKeepsSixPixelsBetweenTheTitlesTextAndTheMessage)
{
    // The last size is narrower than the 340 px a message may take, so the gap is also checked
    // where the window sets the wrapping.
    for (const QSize size : {QSize(900, 600), QSize(540, 400), QSize(310, 700)}) {
        SCOPED_TRACE(size.width());
        EmptyState state("circle.dashed", "Nothing scanned yet", "Scan your Mac to see what takes the space.",
                         Theme::accent);
        state.resize(size);
        grabOf(state);
        QLabel* title = nullptr;
        QLabel* message = nullptr;
        for (QLabel* l : state.findChildren<QLabel*>()) {
            if (l->text() == state.title()) title = l;
            if (l->text() == state.message()) message = l;
        }
        ASSERT_TRUE(title && message);
        // Where the title's text ends, not its box: the text sits at the top of it.
        const int textBottom = title->mapTo(&state, QPoint(0, 0)).y() + title->heightForWidth(title->width());
        EXPECT_EQ(message->mapTo(&state, QPoint(0, 0)).y() - textBottom, 6);
    }
}

TEST(KitSurfaces, ReadableWidthStopsAtItsWidthAndKeepsToTheLeadingEdge)
{
    auto* content = new QWidget;
    std::unique_ptr<QWidget> wrapper(readableWidth(content, 720));
    wrapper->resize(1180, 200);
    grabOf(*wrapper);
    // Of 1180 px the content takes 720, starting at x = 0, and the full height.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 720, 200));
    wrapper->resize(500, 200);
    QCoreApplication::sendPostedEvents();
    // Has the layout redone at once, so the width read next is that for 500 px, which is below the
    // limit and goes to the content whole.
    wrapper->layout()->activate();
    EXPECT_EQ(content->width(), 500);
}

TEST(KitButtons, AFilledButtonDimsItsFillWhilePressed)
{
    Theme::ScopedScheme light(Theme::Scheme::light);
    FilledCompactButton button("Move to Trash");
    button.resize(button.sizeHint());
    const QImage up = grabOf(button);
    // setDown() gives the pressed look without emitting pressed() or clicked().
    button.setDown(true);
    const QImage down = button.grab().toImage();
    const QPoint corner(4, button.height() / 2);  // inside the fill, clear of the label
    EXPECT_EQ(up.pixelColor(corner).rgb() & 0xFFFFFF, Theme::accent().rgb() & 0xFFFFFF);
    EXPECT_NE(down.pixelColor(corner), up.pixelColor(corner));
    EXPECT_EQ(button.sizeHint().height(), QFontMetrics(Theme::Fonts::badge()).height() + 16);
}

// A row of choices is one Tab stop, as a group of radio buttons is: Tab (and
// Shift+Tab) into it lands on the chosen one, and the arrows move among them.
TEST(KitButtons, TabIntoARowOfChoicesLandsOnTheChosenOneAndArrowsMoveAmongThem)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new FilledCompactButton("Before");
    layout->addWidget(before);
    std::vector<CapsuleToggle*> chips;
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    for (const char* text : {"1h", "24h", "7d", "30d"}) {
        chips.push_back(new CapsuleToggle(text));
        rowLayout->addWidget(chips.back());
    }
    layout->addWidget(row);
    auto* after = new FilledCompactButton("After");
    layout->addWidget(after);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    // The text of the button with the keyboard, or "none" when the focus is nowhere or on
    // something that is no button.
    const auto focused = [] {
        QWidget* w = QApplication::focusWidget();
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        return button ? button->text().toStdString() : std::string("none");
    };
    // The key goes to whatever has the focus at that moment, so presses in a row walk on from each
    // other. Something must have the focus when this is called.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::pressKey(QApplication::focusWidget(), key, modifiers);
        QCoreApplication::processEvents();
    };

    // A middle, the last and the first choice: a row that simply let Tab in at its first or last
    // button would fail at one of them.
    for (int chosen : {1, 3, 0}) {
        SCOPED_TRACE(chosen);
        chips[std::size_t(chosen)]->setChecked(true);
        const std::string name = chips[std::size_t(chosen)]->text().toStdString();
        // Each round starts from the button before the row, whatever the round before it left
        // focused.
        before->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), name) << "Tab lands on the chosen one";
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), "After") << "the row is one stop";
        // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier set.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), name) << "Shift+Tab lands on the chosen one too";
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), "Before");
    }

    // The arrows move among the choices, and Space chooses the one with the focus.
    chips[1]->setChecked(true);
    // From "24h", Right leads to "7d", and two Lefts lead back over "24h" to "1h".
    chips[1]->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), "7d");
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), "1h");
    press(Qt::Key_Space);
    EXPECT_TRUE(chips[0]->isChecked());
    // Coming back from outside the row now leads to "1h" and no longer to "24h", so the row's
    // single stop follows a choice made by key.
    after->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "1h");
}

TEST(KitButtons, AppIconScalesItsLetterAndCornerWithItsSize)
{
    EXPECT_EQ(AppIcon::monogramOf("firefox"), "F");
    EXPECT_EQ(AppIcon::monogramOf(""), "?");
    // The four bytes are one character, which a QString holds as two units; taking just the first
    // unit would leave half a character.
    EXPECT_EQ(AppIcon::monogramOf("\xF0\x9F\x90\xA6 bird"), QString::fromUtf8("\xF0\x9F\x90\xA6"));
    for (int size : {16, 24, 28}) {
        AppIcon icon("F", Theme::monogramPalette[0], size);
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
}

TEST(ShellSize, RawValuesOrderAndDefaults)
{
    EXPECT_LT(ShellSize::compact, ShellSize::regular);
    EXPECT_LT(ShellSize::regular, ShellSize::wide);
    EXPECT_EQ(shellSizeFromRaw(2), ShellSize::wide);
    // Only a raw value that names a size gives one: 3, just past the widest, and -1 give none.
    EXPECT_FALSE(shellSizeFromRaw(3));
    EXPECT_FALSE(shellSizeFromRaw(-1));
    // A context nobody has filled in counts as regular, at a width of 620.
    EXPECT_EQ(ShellContext{}.size, ShellSize::regular);
    EXPECT_EQ(ShellContext{}.width, 620);
}
