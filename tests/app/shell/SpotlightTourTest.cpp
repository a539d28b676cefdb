/*
 * Drives the guided tour from its stored state up to real windows. The fixture's model keeps the
 * current stop and writes a version number to the defaults when the tour ends, while each window
 * built on that model shows an overlay for as long as the tour is presented. Some tests call the
 * model directly; others click or press keys on the overlay's card, then compare the model's
 * index, the window's section and the spotlight's rectangle. Since the model outlives the windows,
 * a test can close one and open another to see what carries over.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/kit/StatusPill.h"
#include "app/live/UserDefaults.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Sidebar.h"
#include "app/shell/SpotlightTourModel.h"
#include "app/shell/SpotlightTourOverlay.h"
#include "app/shell/TopBar.h"
#include "app/shell/TourAnchor.h"
#include "tests/app/kit/KeyboardWalk.h"

using namespace lumetry;

namespace {

class Tour : public ::testing::Test {
protected:
    // Declaration order matters: the defaults file lies inside the directory and the model uses
    // the defaults, so each is built after what it needs and destroyed before it. A fresh
    // directory per test makes each one start as a new user.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.json")};
    SpotlightTourModel tour{defaults};

    // Reads 0 while nothing has been stored, which is how the tests tell an unfinished tour from a
    // finished one.
    int seen() const { return defaults.value(SpotlightTourModel::seenVersionKey).toInt(); }

    // Every window gets the same model, so a second call continues from whatever state the first
    // window left.
    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(SectionContext{}, &tour);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        return window;
    }

    // The view must be a descendant of the window, as mapTo requires. The result is in window
    // coordinates, which match the overlay's because the overlay fills the window.
    static QRectF boundsIn(const QWidget* view, const QWidget* window)
    {
        return QRectF(view->mapTo(window, QPoint(0, 0)), QSizeF(view->size()));
    }
};

}  // namespace

TEST_F(Tour, StopsAdvanceGoBackAndFinishStoringTheVersion)
{
    ASSERT_EQ(SpotlightTourModel::stops().size(), 4u);
    EXPECT_EQ(SpotlightTourModel::stops()[1].anchor, "nav.Monitor");
    EXPECT_EQ(SpotlightTourModel::stops()[1].section, AppSection::monitor);
    EXPECT_EQ(SpotlightTourModel::stops()[2].anchor, "status");

    tour.back();  // nothing on the first stop
    tour.startIfNeeded();
    EXPECT_TRUE(tour.isPresented());
    tour.back();
    EXPECT_EQ(tour.index(), 0);
    // Three steps lead from stop 0 to stop 3, the last of four, and the tour is still presented
    // there; only a fourth next() ends it.
    for (int i = 1; i <= 3; ++i) {
        tour.next();
        EXPECT_EQ(tour.index(), i);
        EXPECT_TRUE(tour.isPresented());
    }
    tour.startIfNeeded();  // a tour in progress is not restarted
    EXPECT_EQ(tour.index(), 3);
    // Reaching the last stop stores nothing yet; the version is written on finishing.
    EXPECT_EQ(seen(), 0);
    tour.next();
    EXPECT_FALSE(tour.isPresented());
    EXPECT_EQ(seen(), 1);
    EXPECT_EQ(tour.index(), 3);

    tour.startIfNeeded();
    EXPECT_FALSE(tour.isPresented());
    // A stored version above the current 1 also counts as seen, so the tour stays away.
    defaults.setValue(SpotlightTourModel::seenVersionKey, 7);
    tour.startIfNeeded();
    EXPECT_FALSE(tour.isPresented());
    tour.replay();
    EXPECT_TRUE(tour.isPresented());
    EXPECT_EQ(tour.index(), 0);
    // Replaying starts again at stop 0 without lowering the stored version.
    EXPECT_EQ(seen(), 7);
}

TEST(TourOverlay, TheCardSitsBesideBelowOrAboveItsTargetInsideTheMargins)
{
    const QSizeF window(1180, 726);
    struct Case {
        std::optional<QRectF> padded;
        QPointF origin;
    };
    // The card is 340 wide and 160 high here. With no target it is centred: (1180 - 340) / 2 = 420
    // and (726 - 160) / 2 = 283. Beside a target it starts 14 past the right edge, 190 + 14 = 204,
    // centred on its height, 105 - 80 = 25. Below, the right edges line up, 800 - 340 = 460, at 40
    // + 14 = 54. Above, it ends 14 before the target: 600 - 14 - 160 = 426. In the last row 1170 -
    // 340 = 830 is pulled back to 1180 - 340 - 16 = 824.
    const Case cases[] = {
        {std::nullopt, {420, 283}},
        {QRectF(10, 90, 180, 30), {204, 25}},
        {QRectF(600, 10, 200, 30), {460, 54}},
        {QRectF(600, 600, 200, 40), {460, 426}},
        {QRectF(1140, 300, 30, 30), {824, 344}},  // kept off the right edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpotlightTourOverlay::cardOrigin(window, 160, c.padded), c.origin)
            << (c.padded ? c.padded->x() : -1) << "," << (c.padded ? c.padded->y() : -1);
    }
}

TEST_F(Tour, TheFirstWindowOfANewUserShowsTheTourAndEachStopSpotlightsItsPart)
{
    auto window = openWindow();
    // Starting away from Monitor proves that the later switch comes from the tour.
    window->setSection(AppSection::settings);
    SpotlightTourOverlay* overlay = window->tourOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->geometry(), window->rect());

    // Stop 0: no target, the card in the middle, no "Back".
    EXPECT_FALSE(overlay->target());
    const QRect card = overlay->card()->geometry();
    // QRect::center() works in whole pixels and rounds down, so an exactly centred card can read
    // up to one pixel low.
    EXPECT_NEAR(card.center().x(), window->width() / 2.0, 1);
    EXPECT_NEAR(card.center().y(), window->height() / 2.0, 1);
    EXPECT_EQ(card.width(), 340);
    EXPECT_TRUE(overlay->backButton()->isHidden());

    // Stop 1: the Monitor row, and the window switches to Monitor.
    overlay->nextButton()->click();
    EXPECT_EQ(window->section(), AppSection::monitor);
    ASSERT_TRUE(overlay->target());
    EXPECT_EQ(*overlay->target(), boundsIn(window->sidebar()->row(AppSection::monitor), window.get()));
    const QPointF expected =
        SpotlightTourOverlay::cardOrigin(QSizeF(window->size()), overlay->card()->height(), overlay->paddedTarget());
    // The computed origin can hold a half pixel, but a widget sits on whole ones.
    EXPECT_NEAR(overlay->card()->x(), expected.x(), 0.5);
    EXPECT_NEAR(overlay->card()->y(), expected.y(), 0.5);
    EXPECT_FALSE(overlay->backButton()->isHidden());

    // Stop 2: the status pill; the section stays.
    window->setSection(AppSection::alerts);
    overlay->nextButton()->click();
    EXPECT_EQ(window->section(), AppSection::alerts);
    ASSERT_TRUE(overlay->target());
    EXPECT_EQ(*overlay->target(), boundsIn(window->topBar()->pill(), window.get()));
    // Clicks reach nothing beneath, inside the hole included.
    const QPoint inHole = overlay->target()->center().toPoint();
    // childAt() returns the deepest child at a point and passes over widgets that let the mouse
    // through, so getting the overlay itself means that it takes the click.
    EXPECT_EQ(window->childAt(inHole), overlay);

    // Stop 3: "Done" finishes.
    overlay->nextButton()->click();
    EXPECT_FALSE(overlay->target());
    EXPECT_EQ(overlay->nextButton()->text(), "Done");
    overlay->nextButton()->click();
    EXPECT_FALSE(window->tourOverlay());
    EXPECT_EQ(seen(), 1);

    // Not again after it was finished.
    window.reset();
    // The old window is reset first because a plain assignment would build the new one while the
    // old one was still alive.
    window = openWindow();
    EXPECT_FALSE(window->tourOverlay());
    // Again after "Replay the tour".
    tour.replay();
    // The open window reacts to the model by itself; no new window is needed.
    ASSERT_TRUE(window->tourOverlay());
    EXPECT_EQ(tour.index(), 0);
}

TEST_F(Tour, SkipHidesAtOnceAndATourLeftOpenResumesInTheNextWindow)
{
    auto window = openWindow();
    ASSERT_TRUE(window->tourOverlay());
    window->tourOverlay()->nextButton()->click();
    window.reset();  // closed on stop 1
    window = openWindow();
    ASSERT_TRUE(window->tourOverlay());
    // The stop is kept in the model, so closing the window neither ends the tour nor rewinds it.
    EXPECT_EQ(tour.index(), 1);
    window->tourOverlay()->skipButton()->click();
    EXPECT_FALSE(window->tourOverlay());
    // Skipping stores the version just as finishing does.
    EXPECT_EQ(seen(), 1);
    EXPECT_EQ(window->section(), AppSection::monitor);
}

TEST_F(Tour, TheKeyboardStaysOnTheCardShowsWhereItIsAndEscapeSkips)
{
    auto window = openWindow();
    window->setSection(AppSection::settings);
    SpotlightTourOverlay* overlay = window->tourOverlay();
    ASSERT_TRUE(overlay);
    // The window beneath takes no click, so the keyboard starts on the card.
    EXPECT_EQ(window->focusWidget(), overlay->nextButton());
    // Focus inside a window is remembered without activation, but widgets have the real keyboard
    // focus only in the active window.
    QApplication::setActiveWindow(window.get());

    // Tab goes round the card's buttons, each with its ring, never into the window.
    const auto walk = [&] {
        std::vector<std::string> names;
        // The walk leaves out the button it starts from, so the counts below are one less than the
        // buttons showing on the card.
        for (const test::TabStop& s : test::tabStops(*window, overlay->nextButton())) {
            EXPECT_TRUE(overlay->card()->isAncestorOf(s.widget)) << s.name << " beneath the tour";
            EXPECT_GE(s.changed, 30) << s.name << " shows no focus";
            names.push_back(s.name);
        }
        return names;
    };
    EXPECT_EQ(walk().size(), 1u);  // "Skip"; "Back" is hidden on the first stop
    overlay->nextButton()->click();
    EXPECT_EQ(walk().size(), 2u);  // "Back" and "Skip"
    // Backwards too.
    overlay->nextButton()->setFocus(Qt::TabFocusReason);
    // Focus was put back on "Next" first, so this single step backwards must wrap round to "Skip"
    // rather than leave the card.
    test::pressKey(overlay->nextButton(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), overlay->skipButton());

    test::pressKey(window->focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->tourOverlay());
    EXPECT_EQ(seen(), 1);
    EXPECT_EQ(window->section(), AppSection::monitor);
}

// Return and Enter press the card's button with the keyboard as Space does:
// "Next" goes on a stop, "Back" back one, and "Done" ends the tour.
TEST_F(Tour, ReturnPressesTheButtonWithTheKeyboardAsSpaceDoes)
{
    auto window = openWindow();
    QApplication::setActiveWindow(window.get());
    // Looks the overlay up on each call, as it goes away when the tour ends. A failed ASSERT_TRUE
    // leaves only this lambda, not the test.
    const auto press = [&](QAbstractButton* (SpotlightTourOverlay::*button)() const, int key) {
        SpotlightTourOverlay* overlay = window->tourOverlay();
        ASSERT_TRUE(overlay);
        (overlay->*button)()->setFocus(Qt::TabFocusReason);
        test::pressKey(window->focusWidget(), key);
        QCoreApplication::processEvents();
    };
    const int keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    // Each key goes forward, back and forward again, a net gain of one stop, so three keys lead
    // from stop 0 to stop 3.
    for (int key : keys) {
        SCOPED_TRACE(key);
        const int at = tour.index();
        press(&SpotlightTourOverlay::nextButton, key);
        EXPECT_EQ(tour.index(), at + 1) << "Next";
        press(&SpotlightTourOverlay::backButton, key);
        EXPECT_EQ(tour.index(), at) << "Back";
        press(&SpotlightTourOverlay::nextButton, key);
    }
    ASSERT_EQ(tour.index(), SpotlightTourModel::lastStop);
    ASSERT_EQ(window->tourOverlay()->nextButton()->text(), "Done");
    press(&SpotlightTourOverlay::nextButton, Qt::Key_Return);
    EXPECT_FALSE(window->tourOverlay());
    EXPECT_EQ(seen(), 1);
}

TEST_F(Tour, TheSpotlightFollowsThePillWhenItsTextChanges)
{
    auto window = openWindow();
    ASSERT_TRUE(window->tourOverlay());
    window->tourOverlay()->nextButton()->click();
    window->tourOverlay()->nextButton()->click();  // stop 2: the status pill
    StatusPill* pill = window->topBar()->pill();
    ASSERT_TRUE(window->tourOverlay()->target());
    ASSERT_EQ(*window->tourOverlay()->target(), boundsIn(pill, window.get()));
    // Copied by value, because the overlay's own target is expected to move.
    const QRectF before = *window->tourOverlay()->target();

    window->topBar()->setStatus(Health::problem, "Memory is slowing your computer down");
    // Qt delivers layout requests as posted events, so the pill takes its new width only once
    // these have run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Without a real change in size, the last check would pass even if the spotlight never moved.
    ASSERT_NE(boundsIn(pill, window.get()), before) << "the longer text widens the pill";
    ASSERT_TRUE(window->tourOverlay()->target());
    EXPECT_EQ(*window->tourOverlay()->target(), boundsIn(pill, window.get()));
}

TEST_F(Tour, TheLaterOfTwoViewsWithOneAnchorWins)
{
    QWidget root;
    root.resize(400, 300);
    auto* first = new QWidget(&root);
    auto* second = new QWidget(&root);
    first->setGeometry(10, 10, 50, 20);
    second->setGeometry(100, 40, 60, 30);
    TourAnchor::mark(first, "status");
    TourAnchor::mark(second, "status");
    const auto anchors = TourAnchor::collect(&root);
    ASSERT_EQ(anchors.size(), 1u);
    // The rectangle is relative to the root passed to collect(), and the first view's is dropped
    // rather than merged with it.
    EXPECT_EQ(anchors.at("status"), QRectF(100, 40, 60, 30));
}

TEST_F(Tour, ACapturedWindowNeverShowsTheTour)
{
    MainWindow window({.renderOnly = true}, &tour);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    EXPECT_FALSE(window.tourOverlay());
    // The model must stay unstarted too, although this new user would get the tour in an ordinary
    // window.
    EXPECT_FALSE(tour.isPresented());
}
