/*
 * Drives the delete list's tray against a real removal model and checks the exact texts on show,
 * from the counted header through the progress line to the results. Tests fill the list with
 * made-up items and set a trash runner that returns chosen outcomes, so no real file is moved. The
 * model changes its state, the tray follows once events have run, and the tests then read its
 * texts or press its buttons. Events must therefore be settled between a change and a look at the
 * tray.
 */
#include "app/space/RemoveTray.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "app/space/RemovalModel.h"
#include "tests/app/live/WaitFor.h"
#include "tests/app/space/ShownTexts.h"

namespace lumetry {
namespace {

using Outcome = TrashResult::Outcome;

// The name is also the last part of the path, which is how moveWith finds an item's outcome again.
SizeNode download(const std::string& name, std::uint64_t bytes)
{
    return SizeNode{.name = name, .path = "/home/me/Downloads/" + name, .bytes = bytes, .isDirectory = true};
}

// Lets what the models posted run and the screen lay the tray out.
void settleTray(RemoveTray&)
{
    // The argument only shows which widget the caller is about to read: both calls serve the whole
    // application. What is already queued is delivered first, then the event loop handles what
    // that set off, such as a new layout.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Skips buttons that exist but are hidden inside w, whether or not w itself is on screen. Null
// means no such button is on offer, which the progress test expects for "Done".
QAbstractButton* buttonIn(QWidget& w, const QString& text)
{
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisibleTo(&w)) return b;
    return nullptr;
}

class RemoveTrayTest : public ::testing::Test {
protected:
    RemoveTrayTest() : removal("/home/me", {}, false, [](const std::vector<std::string>&) {})
    {
        removal.setAppNameLookup([](const std::string&) { return std::nullopt; });
        // At the foot of a screen, as it stands there: shown only while it has something to show.
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(&tray);
        // isVisible() is true only when the parents are shown as well, so the host has to be
        // shown; this attribute lets that happen without a window appearing.
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.resize(900, 400);
        host.show();
    }
    // Moves the list to the Trash with an outcome chosen per item name.
    void moveWith(const std::map<std::string, Outcome>& outcomes)
    {
        // The outcomes are captured by copy because the model keeps the runner after this call has
        // returned.
        removal.setTrashRunner([outcomes](const std::vector<TrashItem>& items) {
            std::vector<TrashResult> results;
            for (const TrashItem& item : items) {
                const std::string name = item.path.substr(item.path.rfind('/') + 1);
                // at() throws for a name the map lacks, so the outcomes must cover every listed
                // item.
                results.push_back({item.path, item.bytes, outcomes.at(name)});
            }
            return results;
        });
        removal.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return !removal.isRunning(); }));
        settleTray(tray);
    }

    // The order matters: the tray is built on the model and the host, so both come before it. The
    // host owns the tray and deletes it, and goes before the model does.
    RemovalModel removal;
    QWidget host;
    RemoveTray& tray = *new RemoveTray(removal, &host);
};

TEST_F(RemoveTrayTest, TheListsHeaderCountsItsItemsAndItsButtonsClearOrConfirm)
{
    settleTray(tray);
    EXPECT_FALSE(tray.isVisible()) << "an empty list shows no tray";

    removal.add(download("installer.dmg", 2'400'000));
    settleTray(tray);
    ASSERT_TRUE(tray.isVisible());
    EXPECT_EQ(test::utf8(test::shownTexts(&tray)),
              (std::vector<std::string>{"To delete: 1 item, 2 MB", "Clear list", "Delete 1 item"}));

    removal.add(download("archive", 1'000'000'000));
    removal.add(download("old-project", 260'000'000));
    settleTray(tray);
    // 2.4 MB, 1,000 MB and 260 MB add up to 1,262.4 MB, shown as 1.3 GB.
    EXPECT_EQ(test::utf8(test::shownTexts(&tray)),
              (std::vector<std::string>{"To delete: 3 items, 1.3 GB", "Clear list", "Delete 3 items"}));

    buttonIn(tray, "Delete 3 items")->click();
    // The press only asks for confirmation; the list is still there for "Clear list" to empty.
    EXPECT_TRUE(removal.confirming());
    removal.setConfirming(false);

    buttonIn(tray, "Clear list")->click();
    settleTray(tray);
    EXPECT_TRUE(removal.selection().isEmpty());
    EXPECT_FALSE(tray.isVisible());
}

// While the list goes to the Trash the tray says so and offers nothing to press.
TEST_F(RemoveTrayTest, WhileTheMoveRunsOnlyTheProgressLineShows)
{
    removal.add(download("archive", 1'000'000'000));
    std::promise<void> release;
    // A shared future can be copied, which the runner's std::function needs; a plain future can
    // only be moved.
    std::shared_future<void> released = release.get_future().share();
    removal.setTrashRunner([released](const std::vector<TrashItem>& items) {
        released.wait();
        std::vector<TrashResult> results;
        for (const TrashItem& item : items) results.push_back({item.path, item.bytes, Outcome::moved("")});
        return results;
    });
    removal.moveToTrash();
    settleTray(tray);
    // Comparing the whole list of texts also proves that the header and both its buttons are gone.
    EXPECT_EQ(test::utf8(test::shownTexts(&tray)), std::vector<std::string>{"Deleting"});
    EXPECT_EQ(buttonIn(tray, "Done"), nullptr);
    // Frees the runner and waits for the move to end, so it isn't still under way when the fixture
    // goes.
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return !removal.isRunning(); }));
}

// The results: a headline for what went, then a line for each item that was
// already gone and then for each that stayed, with the reason it stayed.
TEST_F(RemoveTrayTest, TheResultsSayWhatWentAndWhyEachOtherItemStayed)
{
    struct Case {
        const char* name;
        std::map<std::string, Outcome> outcomes;
        QStringList shown;
    };
    // In the first case alpha's 2.0 GB and beta's 1.0 GB make the headline's 3.0 GB, so a deleted
    // item counts like a moved one. In the second only alpha's 2.0 GB counts, and the lines for
    // delta and epsilon come before those for beta and gamma, because items already gone are told
    // first. Within each group the list's order holds.
    const std::vector<Case> cases{
        {"two moved, one gone, one refused, one failed",
         {{"alpha", Outcome::moved("/home/me/.local/share/Trash/files/alpha")},
          {"beta", Outcome::deleted()},
          {"gamma", Outcome::alreadyGone()},
          {"delta", Outcome::refused("It holds a folder mounted from another disk")},
          {"epsilon", Outcome::failed("Permission denied")}},
         {"Deleted 2 items. 3.0 GB is in the Trash; empty the Trash to free the space.", "Done",
          "gamma was already gone.", "delta wasn't deleted. It holds a folder mounted from another disk",
          "epsilon wasn't deleted. Permission denied"}},
        {"one moved",
         {{"alpha", Outcome::moved("")},
          {"beta", Outcome::failed("Disk full")},
          {"gamma", Outcome::failed("Disk full")},
          {"delta", Outcome::alreadyGone()},
          {"epsilon", Outcome::alreadyGone()}},
         {"Deleted 1 item. 2.0 GB is in the Trash; empty the Trash to free the space.", "Done",
          "delta was already gone.", "epsilon was already gone.", "beta wasn't deleted. Disk full",
          "gamma wasn't deleted. Disk full"}},
        {"nothing went",
         {{"alpha", Outcome::refused("It is this program")},
          {"beta", Outcome::alreadyGone()},
          {"gamma", Outcome::alreadyGone()},
          {"delta", Outcome::failed("Input/output error")},
          {"epsilon", Outcome::refused("It is this program")}},
         {"Nothing was deleted.", "Done", "beta was already gone.", "gamma was already gone.",
          "alpha wasn't deleted. It is this program", "delta wasn't deleted. Input/output error",
          "epsilon wasn't deleted. It is this program"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Listed biggest first: alpha, beta, gamma, delta, epsilon.
        removal.add(download("alpha", 2'000'000'000));
        removal.add(download("beta", 1'000'000'000));
        removal.add(download("gamma", 600'000'000));
        removal.add(download("delta", 500'000'000));
        removal.add(download("epsilon", 400'000'000));
        moveWith(c.outcomes);
        ASSERT_TRUE(tray.isVisible());
        EXPECT_EQ(test::utf8(test::shownTexts(&tray)), test::utf8(c.shown));
        // Saves a picture of the tray for each case when the variable names a folder; unset or
        // empty, nothing is written.
        if (const QByteArray dir = qgetenv("LUMETRY_SHOTS"); !dir.isEmpty())
            tray.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString("tray-") + c.name + ".png"));

        // What stayed is still listed while the results show; "Done" empties the list.
        for (const auto& [name, outcome] : c.outcomes) {
            const bool stays = outcome.kind == Outcome::Kind::refused || outcome.kind == Outcome::Kind::failed;
            EXPECT_EQ(removal.selection().contains("/home/me/Downloads/" + name), stays) << name;
        }
        // The cases share one model and tray, so this press also clears the way for the next:
        // without it, items that stayed, such as delta and epsilon in the first case, would still
        // be listed.
        buttonIn(tray, "Done")->click();
        settleTray(tray);
        EXPECT_EQ(removal.phase().kind, RemovalModel::Phase::Kind::idle);
        EXPECT_TRUE(removal.selection().isEmpty());
        EXPECT_FALSE(tray.isVisible());
    }
}

}  // namespace
}  // namespace lumetry
