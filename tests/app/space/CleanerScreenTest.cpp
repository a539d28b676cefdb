#include "app/space/CleanerScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "app/entry/Capture.h"
#include "app/entry/CaptureRows.h"
#include "app/kit/EmptyState.h"
#include "app/kit/FocusRing.h"
#include "app/kit/Theme.h"
#include "app/space/CleanConfirmSheet.h"
#include "app/space/CleanerFixture.h"
#include "core/base/Format.h"
#include "core/storage/CleanPlan.h"
#include "core/storage/CleanerCatalog.h"
#include "core/storage/RemovalRules.h"
#include "tests/app/kit/DrawnTexts.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/live/WaitFor.h"
#include "tests/app/space/ShownTexts.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using Kind = CleanerModel::Phase::Kind;
using GroupRow = CleanerScreen::GroupRow;

// Makes the widget visible without putting a window on the desktop; the attribute has to be set
// before show() to have that effect. Layout requests arrive as posted events, so both calls at the
// end are needed before widths, visible rows or drawn texts can be read.
void lay(QWidget& w, QSize size = {1180, 726})
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.resize(size);
    w.show();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Grabs the widget even when LUMETRY_SHOTS is unset, so its painting runs in every test that calls
// this. The picture is written just when the variable names a directory, and a failed write
// doesn't fail the test.
void saveShot(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    const QPixmap shot = w.grab();
    EXPECT_FALSE(shot.isNull());
    if (!dir.isEmpty()) shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

// Replacing the name lookup keeps the expected names independent of the apps installed on the
// machine. One id gets a name; for the others the lookup finds nothing, and the row then shows the
// id itself.
std::unique_ptr<CleanerModel> sample()
{
    auto model = CleanerFixture::model(PathProfile::mac);
    model->setAppNameLookup([](const std::string& id) -> std::optional<std::string> {
        if (id == "com.spotify.client") return "Spotify";
        return std::nullopt;
    });
    return model;
}

// Gives null when the plan has no such group, so a test that could meet that asserts first. The
// row belongs to the screen: after a click that changes which items are listed, ask again rather
// than keep the old pointer.
GroupRow* rowOf(const CleanerScreen& screen, const std::string& id)
{
    for (GroupRow* row : screen.groupRows())
        if (row->group().id() == id) return row;
    return nullptr;
}

TEST(CleanerScreen, Texts)
{
    using Summary = CleanerModel::Summary;
    // The first two numbers are bytes freed and bytes now in the Trash. Neither the count of 4 nor
    // the note in the last field shows up in this sentence.
    EXPECT_EQ(CleanerScreen::doneText(Summary{1'500'000'000, 300'000'000, 4, {"x wasn't cleaned. No"}}),
              "Freed 1.5 GB. 300 MB is in the Trash; empty the Trash to free that space too.");
    // Moving to the Trash frees nothing yet, so the freed figure is a plain 0 MB beside the 2.0 GB
    // that waits there.
    EXPECT_EQ(CleanerScreen::doneText(Summary{0, 2'000'000'000, 1, {}}),
              "Freed 0 MB. 2.0 GB is in the Trash; empty the Trash to free that space too.");
    EXPECT_EQ(CleanerScreen::doneText(Summary{700'000'000, 0, 2, {}}), "Freed 700 MB.");
    // The count decides here: with no item cleaned the text is "Nothing was cleaned.", while a
    // count of 1 with zero bytes reads "Freed 0 MB.", as a later test checks.
    EXPECT_EQ(CleanerScreen::doneText(Summary{0, 0, 0, {"a was left alone. It's open"}}), "Nothing was cleaned.");

    CleanerModel model("/home/me");
    model.setAppNameLookup([](const std::string& id) -> std::optional<std::string> {
        if (id == "com.google.Chrome") return "Google Chrome";
        return std::nullopt;
    });
    // The id goes through the model's lookup and comes out as the app's name. The reason stored
    // with the skip isn't repeated, since the sentence already says it's open.
    EXPECT_EQ(CleanerScreen::skippedText({{"com.google.Chrome", "com.google.Chrome is open"}}, model),
              "Left alone because it's open: Google Chrome");
    std::vector<CleanSkip> six;
    // Six names are over the limit: four are written out and the other two become "and 2 more".
    // The third has a known name, which shows that the lookup applies inside a list too.
    for (const char* n : {"a", "b", "com.google.Chrome", "d", "e", "f"}) six.push_back({n, "x is open"});
    EXPECT_EQ(CleanerScreen::skippedText(six, model),
              "Left alone because they're open: a, b, Google Chrome, d and 2 more");
    // What the removal would refuse, with the removal's reason.
    const CleanSkip kept{"foo.bar", "It holds “sub”, which Lumetry can't look inside", true};
    // The last field marks the skip as refused, which puts it under "for safety" with its reason
    // in brackets. The reason's first letter is lowered there: "It holds" becomes "it holds".
    EXPECT_EQ(CleanerScreen::skippedText({kept}, model),
              "Left alone for safety: foo.bar (it holds “sub”, which Lumetry can't look inside)");
    // Open and refused skips are sorted into two sentences, the open ones first. The reason that
    // starts with the product's name keeps its capital, so the lowering mustn't be applied to
    // every first letter.
    EXPECT_EQ(CleanerScreen::skippedText({six[2], kept, {"x", "Lumetry can't look inside it", true}}, model),
              "Left alone because it's open: Google Chrome. Left alone for safety: foo.bar (it holds “sub”, which "
              "Lumetry can't look inside), x (Lumetry can't look inside it)");

    // The catalogue keeps its explanations without the closing full stop; the screen ends them with one.
    std::map<std::string, std::string> shown;
    // Comparing the whole map also pins which groups this profile has: a group added to the
    // catalogue fails here until its text is written down.
    for (const CleanGroup& group : CleanerCatalog::groups(PathProfile::linuxHome))
        shown[group.id] = CleanerScreen::explanationText(group);
    EXPECT_EQ(shown, (std::map<std::string, std::string>{
                         {"developer-caches",
                          "Downloads that npm, pip, Homebrew and other tools keep. They download again when needed."},
                         {"app-caches",
                          "Temporary files your apps rebuild when they need them. Apps that are open are skipped."}}));
}

TEST(CleanerScreen, GroupsBiggestFirstWithSixItemsUntilShowAll)
{
    auto model = sample();
    CleanerScreen screen(*model);
    lay(screen);
    // The model was built with its plan, so there is no scan to wait for and the plan page is
    // there at once.
    ASSERT_EQ(screen.page(), CleanerScreen::Page::plan);
    std::vector<std::string> order;
    for (GroupRow* row : screen.groupRows()) order.push_back(row->group().id());
    // The order goes by size, as in 6.8 GB for the first group and 6.2 GB for the second. The
    // vector is compared whole, so a missing or extra group fails as well.
    EXPECT_EQ(order, (std::vector<std::string>{"developer-caches", "app-caches", "xcode-build", "device-support",
                                               "old-logs"}));

    GroupRow* apps = rowOf(screen, "app-caches");
    ASSERT_TRUE(apps);
    // Six of the forty items have rows at first. The button counts the whole list, not the 34 that
    // are hidden.
    EXPECT_EQ(apps->itemRows().size(), 6u);
    EXPECT_EQ(apps->showAllText(), "Show all 40");
    EXPECT_EQ(apps->itemRows()[0]->displayName(), "Spotify");
    EXPECT_EQ(apps->itemRows()[0]->shortPath(), "~/Library/Caches/com.spotify.client");
    // The lookup knows nothing of this id, so it is shown as it is.
    EXPECT_EQ(apps->itemRows()[1]->displayName(), "com.microsoft.VSCode.ShipIt");
    // The line cuts name and path to fit; hovering the row shows both whole.
    for (const auto* item : apps->itemRows()) {
        // The tooltip is rich text, so names and paths go into it escaped; a name with "&" or "<"
        // in it would otherwise be read as markup. The check looks for the escaped form for that
        // reason.
        EXPECT_TRUE(item->toolTip().contains(item->displayName().toHtmlEscaped()));
        EXPECT_TRUE(item->toolTip().contains(QString::fromStdString(item->item().path).toHtmlEscaped()));
    }
    // The lookup of sample() has no name for either id, so the line lists raw ids.
    EXPECT_EQ(apps->skippedLine(), "Left alone because they're open: com.google.Chrome, com.tinyspeck.slackmacgap");
    QStringList texts;
    for (const QLabel* label : rowOf(screen, "xcode-build")->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Build output Xcode makes again the next time you build. Skipped while Xcode is open."))
        << texts.join(" | ").toStdString();
    // A group short enough to show whole has no button at all, so callers must expect null here
    // rather than a hidden button.
    EXPECT_EQ(rowOf(screen, "old-logs")->showAllText(), "");
    EXPECT_EQ(rowOf(screen, "old-logs")->showAllButton(), nullptr);
    saveShot(screen, "cleaner-sample.png");

    apps->showAllButton()->click();
    // The row is looked up again because the click changes the list it shows; the item rows read
    // before the click may not be used after it.
    apps = rowOf(screen, "app-caches");
    EXPECT_EQ(apps->itemRows().size(), 40u);
    EXPECT_EQ(apps->showAllText(), "Show fewer");
    apps->showAllButton()->click();
    EXPECT_EQ(rowOf(screen, "app-caches")->itemRows().size(), 6u);
}

TEST(CleanerScreen, TickStatesSizesAndTheFooterFollowTheTicks)
{
    auto model = sample();
    CleanerScreen screen(*model);
    lay(screen);
    GroupRow* dev = rowOf(screen, "developer-caches");
    EXPECT_EQ(dev->sizeText(), "6.8 GB");
    EXPECT_EQ(dev->ofText(), "");
    // A new plan starts with everything ticked, so the footer begins with the whole sum.
    EXPECT_EQ(screen.footer()->selectedText(), "18.8 GB selected");

    // Unticking 3.1 GB takes the group from 6.8 to 3.7 GB and the footer from 18.8 to 15.7 GB. The
    // "of 6.8 GB" beside it appears because the group is now partly ticked.
    dev->itemRows()[0]->checkbox()->click();  // npm cache, 3.1 GB
    EXPECT_EQ(dev->group().tickState(model->ticked()), CleanTickState::some);
    EXPECT_EQ(dev->sizeText(), "3.7 GB");
    EXPECT_EQ(dev->ofText(), "of 6.8 GB");
    EXPECT_EQ(screen.footer()->selectedText(), "15.7 GB selected");
    EXPECT_FALSE(dev->itemRows()[0]->ticked());

    // A click on a partly ticked group ticks the rest instead of clearing it, and "of" goes away
    // because the size is the whole again.
    dev->checkbox()->click();  // some -> all
    EXPECT_EQ(dev->ofText(), "");
    EXPECT_EQ(dev->group().tickState(model->ticked()), CleanTickState::all);

    // This relies on the step before: each group is fully ticked by now, so one click clears it. A
    // partly ticked group would be filled instead, and the next check would fail.
    for (GroupRow* row : screen.groupRows()) row->checkbox()->click();  // all -> none, everywhere
    EXPECT_TRUE(model->ticked().empty());
    // The group and the footer differ on purpose when nothing is ticked: the group shows what it
    // holds, the footer what would be cleaned.
    EXPECT_EQ(dev->sizeText(), "6.8 GB") << "none ticked shows the whole";
    EXPECT_EQ(screen.footer()->selectedText(), "0 MB selected");
    // The button stays in the footer with nothing selected and is merely disabled, so its presence
    // is checked apart from its state.
    ASSERT_TRUE(screen.footer()->button());
    EXPECT_FALSE(screen.footer()->button()->isEnabled());
    saveShot(screen, "cleaner-none.png");
}

TEST(CleanerScreen, FoldingHidesItemsShowAllAndTheSkippedLine)
{
    auto model = sample();
    CleanerScreen screen(*model);
    lay(screen);
    rowOf(screen, "app-caches")->foldButton()->click();
    GroupRow* apps = rowOf(screen, "app-caches");
    // Folded, the group has no item rows and no button to show them all, but its size stays, so
    // the list of groups still adds up for the reader.
    EXPECT_TRUE(apps->itemRows().empty());
    EXPECT_EQ(apps->showAllButton(), nullptr);
    EXPECT_EQ(apps->sizeText(), "6.2 GB");
    EXPECT_EQ(apps->foldButton()->toolTip(), "Show what's inside");
    // Folding is kept per group: the neighbour is still open, and its tooltip offers the opposite
    // action.
    EXPECT_EQ(rowOf(screen, "developer-caches")->foldButton()->toolTip(), "Hide the list");
    apps->foldButton()->click();
    EXPECT_EQ(rowOf(screen, "app-caches")->itemRows().size(), 6u);
}

// The counts beside a group's title grow with what was set aside; at the
// narrowest window they wrap inside the screen instead of pushing the row,
// its sizes and the clean button past its right edge.
TEST(CleanerScreen, AGroupsLongCountsWrapInsideTheNarrowestScreen)
{
    // The extra skip has to be in the plan before the model is built from it. It adds a second
    // kind of count beside the title, which makes that text longer than in the fixture.
    CleanPlan plan = CleanerFixture::plan(PathProfile::mac);
    for (CleanGroupPlan& group : plan.groups) {
        if (group.id() == "app-caches")
            group.skipped.push_back({"foo.bar", "It holds “sub”, which Lumetry can't look inside", true});
    }
    CleanerModel model(CleanerFixture::home, plan);
    CleanerScreen screen(model);
    // The screen's share of a window at its narrowest.
    lay(screen, {540, 726});
    GroupRow* apps = rowOf(screen, "app-caches");
    ASSERT_NE(apps, nullptr);
    // The two checks catch different failures. The first finds contents that need more width than
    // the row was given; the second finds a row that was itself made wider than the screen, by
    // mapping its right edge into the screen's coordinates.
    EXPECT_LE(apps->minimumSizeHint().width(), apps->width());
    EXPECT_LE(apps->mapTo(&screen, QPoint(apps->width(), 0)).x(), screen.width());
}

TEST(CleanerScreen, FirstShowingScansOnceAndDoneScansAgain)
{
    testing::TempTree t;
    t.file("home/.cache/tool/blob", 40'000);
    CleanerModel model(t.path("home"));
    // An empty running set stands in for the processes of the machine, so no cache is set aside
    // because some app happens to be open during the test.
    model.setRunningReader([] { return RunningSet{}; });
    int runs = 0;
    // Each item is reported as failed and nothing is deleted, which is what lets the scan after
    // "Done" find an equal plan. The count shows that the clean ran once.
    model.setTrashRunner([&](const std::vector<TrashItem>& items, CleanAction) {
        ++runs;
        std::vector<TrashResult> results;
        for (const TrashItem& i : items) results.push_back({i.path, i.bytes, TrashResult::Outcome::failed("Busy")});
        return results;
    });
    CleanerScreen screen(model);
    // Building the screen doesn't start a scan; showing it does.
    EXPECT_EQ(model.phase().kind, Kind::idle);
    // The steps of lay() are written out here without its event processing, since the scan could
    // otherwise be over before the scanning phase is checked.
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.resize(1180, 726);
    screen.show();  // the first showing starts the scan at once
    EXPECT_EQ(model.phase().kind, Kind::scanning);
    EXPECT_EQ(screen.page(), CleanerScreen::Page::progress);
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    EXPECT_EQ(screen.page(), CleanerScreen::Page::plan);
    // A copy is kept, because the model's plan is replaced by later scans and a reference would
    // compare the new plan with itself.
    const CleanPlan first = *model.plan();
    screen.hide();
    screen.show();
    EXPECT_EQ(model.phase().kind, Kind::ready) << "coming back shows the same plan";

    screen.footer()->button()->click();  // "Clean up …"
    EXPECT_TRUE(model.confirming());
    // The click left the model waiting for confirmation, and this call confirms it directly,
    // without going through the sheet.
    model.clean();
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::done; }));
    EXPECT_EQ(runs, 1);
    // The result is shown on the plan page, with its lines in the footer; there is no page of its
    // own for it.
    EXPECT_EQ(screen.page(), CleanerScreen::Page::plan);
    // A failed item gets a line with its name and the runner's reason, beneath the sentence for a
    // clean that freed nothing.
    EXPECT_EQ(screen.footer()->summaryLines(), (QStringList{"Nothing was cleaned.", "tool wasn't cleaned. Busy"}));
    saveShot(screen, "cleaner-done.png");
    // The same accessor now gives a different action: the footer's button follows the phase, so a
    // click here starts a new scan instead of opening the sheet.
    screen.footer()->button()->click();  // "Done"
    EXPECT_EQ(screen.page(), CleanerScreen::Page::progress);
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    EXPECT_EQ(*model.plan(), first);
}

TEST(CleanerScreen, AWindowOpenedAgainPlansAfreshWhileASectionSwitchKeepsThePlan)
{
    testing::TempTree t;
    t.file("home/.cache/tool/blob", 40'000);
    CleanerModel model(t.path("home"));
    model.setRunningReader([] { return RunningSet{}; });
    // The screen needs a window of its own around it here, because hiding the screen and hiding
    // its window are meant to have different results.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new CleanerScreen(model);
    layout->addWidget(screen);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.resize(1180, 726);
    window.show();
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    const CleanPlan first = *model.plan();
    // Folding a group leaves a mark in the model that the plan itself doesn't hold, so the end of
    // the test can tell a full fresh start from a mere rescan.
    model.toggleCollapsed(first.groups.front().group.id);

    // Something new fills a cache while the plan is on screen.
    t.file("home/.cache/other/blob", 80'000);
    // Just the screen is hidden, while its window stays visible. The plan has to stay even though
    // the files on disk have changed since.
    screen->hide();  // another section
    screen->show();
    EXPECT_EQ(model.phase().kind, Kind::ready) << "coming back to the section keeps the plan";
    EXPECT_EQ(*model.plan(), first);

    // Now the window around the screen is hidden, and showing it again starts a scan at once,
    // without a click.
    window.hide();  // the window is closed, and opened again later
    window.show();
    EXPECT_EQ(model.phase().kind, Kind::scanning);
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    EXPECT_NE(*model.plan(), first) << "the new cache is in the new plan";
    EXPECT_TRUE(model.collapsed().empty()) << "as a new window's model";
    // The ticks start over with the plan, so the cache that turned up in between is ticked like
    // the rest.
    EXPECT_EQ(model.ticked(), model.plan()->allItemIDs());
}

// By keyboard: the sheet closed by Escape leaves the keyboard where it was;
// confirmed, the keyboard goes to the footer while the clean runs (the
// button that opened the sheet is gone) and is on "Done" when it ends, also
// when another window had it meanwhile. Space there starts afresh, and the
// keyboard goes back to the top of the new plan, in view, where the next key
// acts.
TEST(CleanerScreen, AfterTheSheetTheKeyboardIsOnTheCleansResultThenOnTheNewPlan)
{
    testing::TempTree t;
    // More than the window shows: "Done" lies below the first row's view.
    for (int i = 1; i <= 6; ++i) t.file("home/.cache/tool" + std::to_string(i) + "/blob", 10'000 * i);
    CleanerModel model(t.path("home"));
    model.setRunningReader([] { return RunningSet{}; });
    // Written by the test and read by the runner while the clean is under way, hence atomic.
    std::atomic<bool> release = false;
    model.setTrashRunner([&](const std::vector<TrashItem>& items, CleanAction) {
        // Holds the clean in its cleaning phase until the test has looked at the focus and lets
        // go. The deadline of 30 seconds ends the wait if that doesn't happen.
        for (QDeadlineTimer deadline(30000); !release && !deadline.hasExpired();) QThread::msleep(2);
        std::vector<TrashResult> results;
        // Failing each item leaves the caches on disk, so every round of the loop below gets the
        // same plan back after "Done".
        for (const TrashItem& i : items) results.push_back({i.path, i.bytes, TrashResult::Outcome::failed("Busy")});
        return results;
    });
    QWidget window;
    auto* screen = new CleanerScreen(model);
    QPushButton* start = test::showWithStart(window, screen, 1);
    window.resize(1180, 420);
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    struct Case {
        bool byKeyboard;  // "Clean up" reached by Tab and pressed with Space, else clicked
        bool away;        // another window has the keyboard while it cleans
    };
    // The rounds share one model and one window, and each has to end with a ready, fully ticked
    // plan for the next to start from.
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.byKeyboard ? "opened by keyboard" : "opened by a click") +
                     (c.away ? ", the window left while it cleans" : ""));
        // The last round left the gate open; without closing it again the clean could end before
        // its focus is checked.
        release = false;
        start->setFocus(Qt::TabFocusReason);
        // This is the widget that must have the keyboard after Escape. In the round with a click
        // it stays the start button, because QAbstractButton::click() doesn't move the focus.
        QWidget* before = start;
        if (c.byKeyboard) {
            before = test::tabUntil(window, [&](QWidget* w) { return w == screen->footer()->button(); });
            ASSERT_TRUE(before) << "Tab reaches \"Clean up\"";
        }
        const auto openSheet = [&] {
            // Space goes to whatever has the focus, so this opens the sheet just as long as the
            // footer's button has it: after the Tabs above, and again once Escape has given the
            // focus back.
            if (c.byKeyboard)
                test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
            else
                screen->footer()->button()->click();
            return test::waitForSheet();
        };
        // The sheet is opened twice: first it is cancelled, to check that focus and phase are
        // unchanged, then it is opened again and confirmed.
        ASSERT_TRUE(openSheet());
        test::pressKey(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(test::backFromSheet(window));
        EXPECT_EQ(QApplication::focusWidget(), before) << "cancelled, the keyboard is back where it was";
        EXPECT_EQ(model.phase().kind, Kind::ready);

        ASSERT_TRUE(openSheet());
        ASSERT_TRUE(test::tabUntil(*QApplication::activeModalWidget(), test::buttonNamed("Clean up"), 6));
        test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(test::backFromSheet(window));
        EXPECT_EQ(model.phase().kind, Kind::cleaning);
        CleanerScreen::Footer* footer = screen->footer();
        // Either the footer itself or something inside it may have the keyboard in this phase;
        // what matters is that it isn't lost with the button that opened the sheet.
        QWidget* during = QApplication::focusWidget();
        EXPECT_TRUE(during && (during == footer || footer->isAncestorOf(during)))
            << "while it cleans the keyboard is on " << (during ? test::describe(*during) : "nothing");

        // An optional lets the other window be closed from inside the signal handler below, at the
        // very moment the phase turns to done.
        std::optional<test::ElsewhereWindow> elsewhere;
        QMetaObject::Connection comingBack;
        if (c.away) {
            elsewhere.emplace(window);
            ASSERT_TRUE(elsewhere->active());
            // The user comes back the moment the result arrives, before the
            // footer's new buttons have been shown.
            comingBack = QObject::connect(&model, &CleanerModel::phaseChanged, &window, [&] {
                if (model.phase().kind == Kind::done) elsewhere.reset();
            });
        }
        release = true;
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::done; }));
        // The handler refers to this round's `elsewhere`, which ends with the loop body, so it
        // must be taken off before the next round sends its own phase changes. In rounds without
        // another window the connection is empty and this does nothing.
        QObject::disconnect(comingBack);
        elsewhere.reset();
        // The done phase can be reached before the footer's new button is laid out and has taken
        // the focus; these calls let the pending events run first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QAbstractButton* done = screen->footer()->button();
        ASSERT_TRUE(done && done->text() == "Done");
        EXPECT_EQ(QApplication::focusWidget(), done)
            << "the keyboard is on "
            << (QApplication::focusWidget() ? test::describe(*QApplication::focusWidget()) : "nothing");
        EXPECT_TRUE(FocusRing::shown(*done));
        EXPECT_TRUE(test::inView(*done));
        ASSERT_FALSE(screen->groupRows().empty());
        // Proves that the view really moved down to "Done". In a window tall enough for
        // everything, the check before this one would pass without any scrolling.
        EXPECT_FALSE(test::inView(*screen->groupRows().front()->checkbox()))
            << "\"Done\" is shown, below the first row";
        // The failure is already recorded by now. Clicking "Done" and waiting brings the model
        // back to ready, so one lost focus doesn't make the following rounds fail too.
        if (QApplication::focusWidget() != done) {
            done->click();
            ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
            continue;
        }

        test::pressKey(done, Qt::Key_Space);
        // The check is that the phase has left done, not that it is scanning, so it doesn't depend
        // on how quickly the new scan ends.
        EXPECT_NE(model.phase().kind, Kind::done) << "Space on \"Done\" starts afresh";
        ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_FALSE(screen->groupRows().empty());
        // The rows are fetched after the scan, since those of the old plan no longer stand for
        // what is on screen.
        QAbstractButton* first = screen->groupRows().front()->checkbox();
        QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(now, first) << "after \"Done\" the keyboard is on " << (now ? test::describe(*now) : "nothing");
        EXPECT_TRUE(FocusRing::shown(*first));
        EXPECT_TRUE(test::inView(*first));
        if (now != first) continue;
        // The caches all fall into one group, so clearing it leaves no tick at all. The second
        // Space ticks them again, which the next round relies on.
        test::pressKey(first, Qt::Key_Space);
        EXPECT_TRUE(model.ticked().empty()) << "Space acts on the first group";
        test::pressKey(first, Qt::Key_Space);
        EXPECT_EQ(model.ticked(), model.plan()->allItemIDs());
    }
    // The next Tab stays in the plan.
    test::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    EXPECT_TRUE(next && screen->isAncestorOf(next)) << "Tab goes to " << (next ? test::describe(*next) : "nothing");
}

// A home with one cache, on screen in a window below a "Start" button, ready;
// its clean deletes the cache for good, so the plan after it is empty.
struct CleanOfOneCache {
    // Members are destroyed in reverse order: the window first, then the model its screen refers
    // to, and the temporary home last. Keep them in this order.
    testing::TempTree t;
    std::unique_ptr<CleanerModel> model;
    QWidget window;
    CleanerScreen* screen = nullptr;

    CleanOfOneCache()
    {
        t.file("home/.cache/tool/blob", 40'000);
        model = std::make_unique<CleanerModel>(t.path("home"));
        model->setRunningReader([] { return RunningSet{}; });
        // This runner really deletes from the temporary home and reports so. The scan after "Done"
        // reads the disk again and therefore finds nothing left.
        model->setTrashRunner([](const std::vector<TrashItem>& items, CleanAction) {
            std::vector<TrashResult> results;
            for (const TrashItem& i : items) {
                std::filesystem::remove_all(i.path);
                results.push_back({i.path, i.bytes, TrashResult::Outcome::deleted()});
            }
            return results;
        });
        screen = new CleanerScreen(*model);
        test::showWithStart(window, screen, 1);
    }

    // "Clean up" clicked, the sheet's "Clean up" reached by Tab and pressed
    // with Space; the clean's "Done" once it has ended.
    QAbstractButton* cleanClickedConfirmedByKeys()
    {
        // Each step that fails ends the method with null instead of a test failure of its own, so
        // callers assert on the result before they use it.
        if (!waitFor([&] { return model->phase().kind == Kind::ready; })) return nullptr;
        // The footer's button needs its final place before the mouse click that follows.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        test::clickMouse(screen->footer()->button());
        if (!test::waitForSheet()) return nullptr;
        if (!test::tabUntil(*QApplication::activeModalWidget(), test::buttonNamed("Clean up"), 6)) return nullptr;
        test::pressKey(QApplication::focusWidget(), Qt::Key_Space);
        if (!test::backFromSheet(window)) return nullptr;
        if (!waitFor([&] { return model->phase().kind == Kind::done; })) return nullptr;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Read after the clean has ended, because the button clicked at the start belongs to the
        // plan and not to the result.
        return screen->footer()->button();
    }
};

// Started with the mouse and confirmed with the keys, the clean leaves the
// keyboard on "Done", which shows it with its ring though Tab was never
// pressed in the window, as after a delete on the Space map.
TEST(CleanerScreen, DoneAfterACleanConfirmedByKeysShowsItsRing)
{
    CleanOfOneCache c;
    // Qt sets this attribute on a window once the focus has been moved in it with the keyboard.
    // Clearing it puts the window in the state of one that has been used with the mouse alone.
    c.window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    QAbstractButton* done = c.cleanClickedConfirmedByKeys();
    ASSERT_TRUE(done && done->text() == "Done");
    EXPECT_EQ(QApplication::focusWidget(), done);
    EXPECT_TRUE(FocusRing::shown(*done));
    saveShot(c.window, "cleaner-done-ring.png");
}

// "Done" pressed with the keys, the fresh plan finds nothing: the keyboard
// stays on the Quick clean page, whose "Nothing to clean" shows it with its
// ring, and is not left nowhere for Tab to leave the page from. The page is a
// stop of Tab's own: the keyboard that leaves it comes back to it, both ways.
TEST(CleanerScreen, AfterDoneNothingToCleanKeepsTheKeyboard)
{
    CleanOfOneCache c;
    QAbstractButton* done = c.cleanClickedConfirmedByKeys();
    ASSERT_TRUE(done && QApplication::focusWidget() == done);
    test::pressKey(done, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return c.model->phase().kind == Kind::ready; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The clean deleted the one cache there was, so the fresh plan has nothing to offer and the
    // screen turns to its empty page.
    ASSERT_EQ(c.screen->page(), CleanerScreen::Page::empty);
    auto* empty = c.screen->findChild<EmptyState*>();
    ASSERT_TRUE(empty);
    QWidget* now = QApplication::focusWidget();
    EXPECT_EQ(now, empty) << "the keyboard is on " << (now ? test::describe(*now) : "nothing");
    EXPECT_TRUE(FocusRing::shown(*empty));
    for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
        Theme::ScopedScheme shown(scheme);
        QCoreApplication::processEvents();
        // Two pictures of the same window, with and without the focus, leave the ring as the
        // difference to measure. Both are taken within one scheme, so the colours of the theme
        // don't count as changes.
        const QImage focused = c.window.grab().toImage();
        saveShot(c.window,
                 scheme == Theme::Scheme::dark ? "cleaner-empty-ring-dark.png" : "cleaner-empty-ring-light.png");
        empty->clearFocus();
        QCoreApplication::processEvents();
        const QImage plain = c.window.grab().toImage();
        // The page's rectangle is mapped into the window because the pictures are of the whole
        // window. The lower bound of 400 pixels asks for a ring that is drawn visibly, not merely
        // reported as shown.
        EXPECT_GE(test::changedPixels(focused, plain, QRect(empty->mapTo(&c.window, QPoint(0, 0)), empty->size())), 400)
            << "the ring shows";
        // The focus has to go back before the next scheme takes its first picture, and the walk
        // with Tab below starts from the page as well.
        empty->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }
    const std::string page = test::describe(*empty);
    // Two Tabs give three entries, the starting point included: from the page to "Start" and back
    // to the page.
    EXPECT_EQ(test::tabWalk(c.window, 2), (std::vector<std::string>{page, "Start", page}));
    test::pressKey(empty, Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.window.findChild<QPushButton*>());
    test::pressKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), empty) << "Shift+Tab comes back to the page";
}

// A home like the issue's: a uv cache of links into a virtualenv and two
// caches sharing a file. Every figure on screen is what the clean frees.
TEST(CleanerScreen, TheFiguresShownAreWhatTheCleanFrees)
{
    testing::TempTree t;
    // ASSERT returns from the lambda and not from the test, and it needs a function without a
    // result, which this is. The target's directory is made first because link() doesn't create
    // it.
    const auto hardLink = [&](const std::string& from, const std::string& to) {
        t.dir(std::filesystem::path(to).parent_path().string());
        ASSERT_EQ(::link(t.path(from).c_str(), t.path(to).c_str()), 0) << to;
    };
    // Twenty files of 300,000 bytes are 6 MB, but each has a second name in the project outside
    // the cache. Deleting the cache removes one name and frees none of it, so this item has to
    // count as 0 MB.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "wheel-" + std::to_string(i) + ".py";
        t.file("home/.cache/uv/archive-v0/" + name, 300'000);
        hardLink("home/.cache/uv/archive-v0/" + name, "home/project/.venv/lib/" + name);
    }
    t.file("home/.cache/tool-a/own", 3'000'000);
    t.file("home/.cache/tool-b/own", 2'000'000);
    t.file("home/.cache/tool-a/shared", 4'000'000);
    // Both names of this 4 MB file lie inside the plan. It is freed when both caches go, and it
    // belongs to neither of them alone.
    hardLink("home/.cache/tool-a/shared", "home/.cache/tool-b/shared");
    CleanerModel model(t.path("home"));
    model.setRunningReader([] { return RunningSet{}; });
    CleanerScreen screen(model);
    lay(screen);
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    GroupRow* caches = rowOf(screen, "app-caches");
    ASSERT_TRUE(caches);
    std::map<std::string, std::string> sizes;
    for (const auto* row : caches->itemRows()) sizes[row->item().name] = Format::disk(row->item().bytes);
    EXPECT_EQ(sizes, (std::map<std::string, std::string>{{"tool-a", "3 MB"}, {"tool-b", "2 MB"}, {"uv", "0 MB"}}));
    // 3 MB and 2 MB of their own plus the shared 4 MB make 9 MB. The rows add up to 5 MB, and the
    // line below them explains the other 4.
    EXPECT_EQ(caches->sizeText(), "9 MB");
    EXPECT_EQ(caches->sharedLine(), "Includes 4 MB in files these items share, which no item's own size counts.");
    EXPECT_EQ(screen.footer()->selectedText(), "9 MB selected");
    for (const auto* row : caches->itemRows()) {
        // Comparing the two truth values checks both directions: the linked cache has the note,
        // and the other two, one of whose files is also linked, don't.
        const bool linked = row->toolTip().contains("Every file in it has other names too");
        EXPECT_EQ(linked, row->item().name == "uv") << row->item().name << ": " << row->toolTip().toStdString();
    }
    {
        // The block ends the sheet's life before the ticks change below; the title for the new
        // selection is read from a sheet made afresh.
        CleanConfirmSheet sheet(model);
        EXPECT_EQ(sheet.title(), "Clean up 9 MB?");
        // Tabs separate the columns of a line: title, count with action, and size. The cache that
        // frees nothing still counts as one of the 3 items.
        EXPECT_EQ(sheet.groupLines(), QStringList{"App caches\t3 items, deleted\t9 MB"});
        EXPECT_EQ(sheet.sentences(),
                  QStringList{"Delete 9 MB. This can't be undone, and the files rebuild on their own."});
        saveShot(sheet, "cleaner-shared-sheet.png");
    }
    saveShot(screen, "cleaner-shared.png");

    // Without tool-b, the file it shares stays.
    for (auto* row : caches->itemRows())
        if (row->item().name == "tool-b") row->checkbox()->click();
    // Unticking takes off its own 2 MB and the shared 4 MB as well: 9 - 2 - 4 = 3. The file keeps
    // a name in the cache that stays, so deleting the other name frees nothing.
    EXPECT_EQ(caches->sizeText(), "3 MB");
    EXPECT_EQ(caches->ofText(), "of 9 MB");
    EXPECT_EQ(caches->sharedLine(), "") << "the ticked rows add up to the figure";
    EXPECT_EQ(screen.footer()->selectedText(), "3 MB selected");
    EXPECT_EQ(CleanConfirmSheet(model).title(), "Clean up 3 MB?");

    // The group is partly ticked, so toggling it ticks everything again and the clean covers the
    // full 9 MB.
    model.toggleGroup(caches->group());
    model.askToConfirm();
    model.clean();
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::done; }));
    // The figure after the clean is the one promised before it; no runner was replaced here, so
    // the model's own one did the work on the temporary files.
    EXPECT_EQ(screen.footer()->summaryLines(), QStringList{"Freed 9 MB."});
    saveShot(screen, "cleaner-shared-done.png");
}

// Two names of few but wide characters, each cut on its row.
const std::string wideCache(30, 'W');
const std::string chineseCache = "\u6570\u636e\u6587\u4ef6\u5939\u5907\u4efd\u4e8c\u3007\u4e8c\u56db\u5e74\u7167\u7247";

// A plan of small caches: some under a megabyte, two of them sharing a file,
// one whose every file has other names (nothing of its own), and, going to the
// Trash, two small build folders.
CleanPlan smallCaches()
{
    // Taking the groups from the catalogue gives them their real titles and actions. An unknown id
    // is recorded as a failure and gives an empty group, since ASSERT can't be used in a lambda
    // that returns a value.
    const auto catalogGroup = [](const std::string& id) {
        for (const CleanGroup& g : CleanerCatalog::groups(PathProfile::mac))
            if (g.id == id) return g;
        ADD_FAILURE() << "no group " << id;
        return CleanGroup{};
    };
    const auto item = [](const std::string& name, std::uint64_t bytes, std::vector<LinkedFile> linked = {}) {
        return CleanItem{.path = "/home/me/.cache/" + name, .name = name, .bytes = bytes, .linked = std::move(linked)};
    };
    // The same device and inode in two items mean one file. Each item holds one of its two names,
    // so its 150,000 bytes count when both items are ticked and not before.
    const LinkedFile shared{.device = 1, .inode = 9, .namesInside = 1, .links = 2, .bytes = 150'000};
    // Zero bytes alone doesn't say why; the flag records that the files are there but have other
    // names elsewhere.
    CleanItem linked = item("pip", 0);
    linked.allLinked = true;
    // The groups come to 2,400,400,000 bytes, to 300,000 + 200,000 + 150,000 shared = 650,000, and
    // to 500,000. The first reads 2.4 GB and the other two stay under a megabyte.
    return CleanPlan{
        .groups = {
            {.group = catalogGroup("developer-caches"),
             .items = {item("yarn", 2'400'000'000), item("npm", 400'000), std::move(linked)}},
            {.group = catalogGroup("app-caches"),
             .items = {item(wideCache, 300'000, {shared}), item(chineseCache, 200'000, {shared})}},
            {.group = catalogGroup("xcode-build"), .items = {item("Tidebrook", 300'000), item("Lumetry", 200'000)}},
        }};
}

// With nothing to offer, the empty page says what was left alone for safety
// and why, beneath its message, so it doesn't stand for caches that are small
// when they were left alone; what is open is in its message already.
TEST(CleanerScreen, NothingToOfferSaysWhatWasLeftAloneForSafety)
{
    // The groups have no items, so the screen has nothing to list whatever was skipped, and the
    // cases differ just in their skips.
    const auto groupOf = [](const std::string& id, std::vector<CleanSkip> skipped) {
        for (const CleanGroup& g : CleanerCatalog::groups(PathProfile::linuxHome))
            if (g.id == id) return CleanGroupPlan{.group = g, .items = {}, .skipped = std::move(skipped)};
        ADD_FAILURE() << "no group " << id;
        return CleanGroupPlan{};
    };
    // The reasons come from the removal's own rules, while the expected sentences below are
    // written out, so a change of wording there shows up here.
    const std::string readOnly = RemovalRules::onReadOnlyDisk("~/.cache");
    const std::string sticky = RemovalRules::othersInside("tmp/theirs", "daemon");
    struct Case {
        const char* name;
        CleanPlan plan;
        std::string detail;
    };
    // The skip without `refused` counts as open. It is left out of the detail in the first case,
    // and alone it leaves the detail empty.
    const std::vector<Case> cases{
        {"left alone for safety in both groups",
         CleanPlan{.groups = {groupOf("developer-caches", {{.name = "npm cache", .reason = sticky, .refused = true}}),
                              groupOf("app-caches", {{.name = "appz", .reason = readOnly, .refused = true},
                                                     {.name = "busy", .reason = "busy is running"}})}},
         "Left alone for safety: npm cache (it holds “tmp/theirs”, which belongs to daemon; remove it as the "
         "administrator, then clean again), appz (“~/.cache” is on a read-only disk; mount it with write access, then "
         "clean again)"},
        {"only open", CleanPlan{.groups = {groupOf("app-caches", {{.name = "busy", .reason = "busy is running"}})}},
         ""},
        {"nothing at all", CleanPlan{.groups = {groupOf("app-caches", {})}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanerModel model("/home/me", c.plan);
        model.setAppNameLookup([](const std::string&) { return std::nullopt; });
        CleanerScreen screen(model);
        lay(screen);
        ASSERT_EQ(screen.page(), CleanerScreen::Page::empty);
        auto* empty = screen.findChild<EmptyState*>();
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->title().toStdString(), "Nothing to clean");
        EXPECT_EQ(empty->detail().toStdString(), c.detail);
    }
}

// A figure under a megabyte reads "less than 1 MB" wherever the quick clean
// shows one, the rows', the groups', the selection's, the button's and the
// sheet's, and only nothing reads "0 MB".
TEST(CleanerScreen, AFigureUnderAMegabyteReadsLessThanOneMegabyte)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char* name;
        Texts ticked;
        std::string developerSize, developerOf, selected, button, title;
        Texts groupLines, sentences;
    };
    const std::string less = "less than 1 MB";
    const std::string deleted = "This can't be undone, and the files rebuild on their own.";
    const std::string moved = " back, and emptying the Trash frees the space.";
    // The figures follow from smallCaches(). Two small deletions are 400,000 + 300,000 bytes,
    // without the shared file as its other item isn't ticked. With both of its items ticked it is
    // 400,000 + 650,000 = 1,050,000, so the sum reads 1 MB although each group's line stays under
    // it. A deletion and two moves are 400,000 + 500,000 = 900,000. Where no developer cache is
    // ticked, that group shows its whole 2.4 GB and no "of".
    const std::vector<Case> cases{
        {"all",
         {"yarn", "npm", "pip", wideCache, chineseCache, "Tidebrook", "Lumetry"},
         "2.4 GB",
         "",
         "2.4 GB selected",
         "Clean up 2.4 GB",
         "Clean up 2.4 GB?",
         {"Developer caches\t3 items, deleted\t2.4 GB", "App caches\t2 items, deleted\t" + less,
          "Xcode build files\t2 items, to the Trash\t" + less},
         {"Delete 2.4 GB. " + deleted, "Move " + less + " to the Trash. You can put it" + moved}},
        {"two small deletions",
         {"npm", wideCache},
         less,
         "of 2.4 GB",
         less + " selected",
         "Clean up " + less,
         "Clean up " + less + "?",
         {"Developer caches\t1 item, deleted\t" + less, "App caches\t1 item, deleted\t" + less},
         {"Delete " + less + ". " + deleted}},
        {"small deletions adding up to a megabyte",
         {"npm", wideCache, chineseCache},
         less,
         "of 2.4 GB",
         "1 MB selected",
         "Clean up 1 MB",
         "Clean up 1 MB?",
         {"Developer caches\t1 item, deleted\t" + less, "App caches\t2 items, deleted\t" + less},
         {"Delete 1 MB. " + deleted}},
        {"one small move",
         {"Tidebrook"},
         "2.4 GB",
         "",
         less + " selected",
         "Clean up " + less,
         "Clean up " + less + "?",
         {"Xcode build files\t1 item, to the Trash\t" + less},
         {"Move " + less + " to the Trash. You can put it" + moved}},
        {"a small deletion and two small moves",
         {"npm", "Tidebrook", "Lumetry"},
         less,
         "of 2.4 GB",
         less + " selected",
         "Clean up " + less,
         "Clean up " + less + "?",
         {"Developer caches\t1 item, deleted\t" + less, "Xcode build files\t2 items, to the Trash\t" + less},
         {"Delete " + less + ". " + deleted, "Move " + less + " to the Trash. You can put it" + moved}},
        {"nothing", {}, "2.4 GB", "", "0 MB selected", "Clean up 0 MB", "Clean up 0 MB?", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CleanerModel model("/home/me", smallCaches());
        // A new model has everything ticked, so the loop unticks what the case doesn't name. The
        // ids end in the item's name after the last slash, which is what the case lists.
        for (const std::string& id : model.plan()->allItemIDs())
            if (std::find(c.ticked.begin(), c.ticked.end(), id.substr(id.rfind('/') + 1)) == c.ticked.end())
                model.toggle(id);
        CleanerScreen screen(model);
        lay(screen);
        ASSERT_EQ(screen.page(), CleanerScreen::Page::plan);
        std::map<std::string, std::string> sizes;
        for (const GroupRow* row : screen.groupRows())
            for (const auto* item : row->itemRows()) sizes[item->item().name] = item->sizeText().toStdString();
        // An item's size doesn't depend on the ticks, so every case expects the same map. Just the
        // item with exactly zero bytes reads "0 MB".
        EXPECT_EQ(sizes, (std::map<std::string, std::string>{{"yarn", "2.4 GB"},
                                                             {"npm", less},
                                                             {"pip", "0 MB"},
                                                             {wideCache, less},
                                                             {chineseCache, less},
                                                             {"Tidebrook", less},
                                                             {"Lumetry", less}}));
        GroupRow* developer = rowOf(screen, "developer-caches");
        ASSERT_TRUE(developer);
        EXPECT_EQ(developer->sizeText().toStdString(), c.developerSize);
        EXPECT_EQ(developer->ofText().toStdString(), c.developerOf);
        GroupRow* builds = rowOf(screen, "xcode-build");
        ASSERT_TRUE(builds);
        // "of" belongs to a partly ticked group, which the case with one of the two build folders
        // brings about here; with both or neither ticked it is empty.
        EXPECT_EQ(builds->ofText().toStdString(),
                  builds->group().tickState(model.ticked()) == CleanTickState::some ? "of " + less : "");
        EXPECT_EQ(screen.footer()->selectedText().toStdString(), c.selected);
        ASSERT_TRUE(screen.footer()->button());
        EXPECT_EQ(screen.footer()->button()->text().toStdString(), c.button);
        CleanConfirmSheet sheet(model);
        EXPECT_EQ(sheet.title().toStdString(), c.title);
        EXPECT_EQ(test::utf8(sheet.groupLines()), c.groupLines);
        EXPECT_EQ(test::utf8(sheet.sentences()), c.sentences);

        // On screen, "0 MB" is only the row that gives nothing back, and the
        // selection where it is nothing.
        QStringList zeros;
        // The character before the zero may not be a digit or a point, so "10 MB" or "2.0 MB"
        // isn't taken for nothing.
        const QRegularExpression zero(QStringLiteral("(^|[^0-9.])0 MB"));
        // The sheet has to be shown and laid out before its drawn texts can be collected; until
        // here it was just asked for its strings.
        lay(sheet, sheet.size());
        for (QWidget* shown : {static_cast<QWidget*>(&screen), static_cast<QWidget*>(&sheet)})
            for (const test::DrawnText& t : test::drawnTexts(shown))
                if (zero.match(t.text).hasMatch()) zeros << t.text;
        // The one "0 MB" is the row of the linked cache. With nothing ticked, the footer's
        // selection, its button and the sheet's title add three more. Both lists are sorted
        // because the order of drawing doesn't matter.
        QStringList expected{"0 MB"};
        if (c.ticked.empty())
            expected << "0 MB selected"
                     << "Clean up 0 MB"
                     << "Clean up 0 MB?";
        zeros.sort();
        expected.sort();
        EXPECT_EQ(test::utf8(zeros), test::utf8(expected));
        saveShot(screen, QStringLiteral("cleaner-small-%1.png").arg(QString::fromUtf8(c.name).replace(' ', '-')));
    }

    // The apps' two items share a file: the group says how much that is.
    CleanerModel model("/home/me", smallCaches());
    CleanerScreen screen(model);
    lay(screen);
    GroupRow* apps = rowOf(screen, "app-caches");
    ASSERT_TRUE(apps);
    // 300,000 + 200,000 + 150,000 = 650,000 bytes: the shared file is counted once in the group,
    // and its own 150,000 are what the next line speaks of.
    EXPECT_EQ(apps->sizeText().toStdString(), less);
    EXPECT_EQ(apps->sharedLine().toStdString(),
              "Includes " + less + " in files these items share, which no item's own size counts.");

    using Summary = CleanerModel::Summary;
    EXPECT_EQ(CleanerScreen::doneText(Summary{400'000, 0, 1, {}}), "Freed less than 1 MB.");
    // The same phrase begins a sentence here and so has a capital, unlike after "Freed".
    EXPECT_EQ(CleanerScreen::doneText(Summary{2'000'000, 300'000, 2, {}}),
              "Freed 2 MB. Less than 1 MB is in the Trash; empty the Trash to free that space too.");
    EXPECT_EQ(CleanerScreen::doneText(Summary{0, 0, 1, {}}), "Freed 0 MB.") << "links alone free nothing";
}

TEST(CleanerScreen, AnEmptyPlanSaysThereIsNothingToClean)
{
    testing::TempTree t;
    CleanerModel model(t.dir("home"));
    model.setRunningReader([] { return RunningSet{}; });
    CleanerScreen screen(model);
    lay(screen);
    // The model starts without a plan, so the page is settled once the scan of the empty home has
    // ended.
    ASSERT_TRUE(waitFor([&] { return model.phase().kind == Kind::ready; }));
    EXPECT_EQ(screen.page(), CleanerScreen::Page::empty);
    // In this system's words: it has caches to clean, and no logs.
    auto* empty = screen.findChild<EmptyState*>();
    // findChild() also finds hidden widgets, so being found isn't enough to say that the message
    // is on screen.
    ASSERT_TRUE(empty && empty->isVisible());
    EXPECT_EQ(empty->title(), "Nothing to clean");
    EXPECT_EQ(empty->message(), "Your caches are already small, or the apps that use them are open.");
    saveShot(screen, "cleaner-empty.png");
}

TEST(CleanerCapture, TheSampleInBothAppearancesAtItsSize)
{
    QTemporaryDir dir;
    std::vector<CaptureRow> rows;
    for (const CaptureRow& row : captureRows())
        if (row.prefix == "cleaner-") rows.push_back(row);
    // The picture is taken from the app's table of captures by its prefix. Exactly one row has to
    // match: with none, the passes below would have nothing to draw.
    ASSERT_EQ(rows.size(), 1u);
    std::ostringstream err;
    for (Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark})
        Capture::renderPass(rows, {}, scheme, dir.path(), err);
    // The passes report problems through this stream, so it has to stay empty after both schemes.
    EXPECT_EQ(err.str(), "");
    const QImage light(dir.filePath("cleaner-light.png")), dark(dir.filePath("cleaner-dark.png"));
    // An image that couldn't be loaded has size 0 by 0, so the size checks also fail when a file
    // wasn't written.
    EXPECT_EQ(light.size(), QSize(1180, 726));
    EXPECT_EQ(dark.size(), QSize(1180, 726));
    // Two equal pictures would mean that the scheme had no effect on what was drawn.
    EXPECT_NE(light, dark);
}

}  // namespace
}  // namespace lumetry
