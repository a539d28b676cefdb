#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "app/space/SpaceMapModel.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/Trasher.h"
#include "tests/app/live/WaitFor.h"
#include "tests/probe/disk/ScopedDataHome.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

namespace fs = std::filesystem;

// Which item is at `path` now, as a removal reads it.
std::optional<ItemIdentity> itemAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return ItemIdentity{.device = static_cast<std::uint64_t>(st.st_dev),
                        .inode = static_cast<std::uint64_t>(st.st_ino),
                        .birth = InodeBirths::at(AT_FDCWD, path.c_str())};
}

// Which item, scanned at 5 MB, is renamed with ".old" and a new one of 1.2 MB
// made in its place, and when.
struct ReplacedRow {
    const char* what;
    const char* item;      // below the home: ~/.cache/tool, a folder, or ~/disk.img, a file
    bool afterTick;        // replaced once the check made when it was ticked has answered
    bool confirmedAtOnce;  // the move asked for before that check answers
};

// The map showed the folder the scan measured: the new one is refused as
// changed when it is ticked or at the latest when the move is confirmed,
// nothing is moved, and the row is measured again, so the map and the saved
// scan show what is there now: with its folder, where that is not the
// tree's own. Ticked again, that is what goes.
TEST(ReplacedSinceScan, ARowWhoseItemWasReplacedIsRefusedAndMeasuredAgain)
{
    const ReplacedRow rows[] = {
        {"a folder replaced before it is ticked", ".cache/tool", false, false},
        {"a folder replaced before it is ticked, the move confirmed at once", ".cache/tool", false, true},
        {"a folder replaced after it was ticked", ".cache/tool", true, false},
        {"a file of the home replaced before it is ticked", "disk.img", false, false},
    };
    for (const ReplacedRow& row : rows) {
        SCOPED_TRACE(row.what);
        testing::TempTree t;
        const bool folder = std::string(row.item) == ".cache/tool";
        const std::string made = folder ? "home/.cache/tool/new.bin" : "home/disk.img";
        t.file(folder ? "home/.cache/tool/blob.bin" : made, 5'000'000);
        t.file("home/Documents/report.bin", 2'000'000);
        const testing::ScopedDataHome dataHome(t.path("data"));
        const std::string home = t.path("home");
        const std::string tool = t.path("home/" + std::string(row.item));
        const ScanCache cache{.path = t.path("saved/space-map.json")};
        SpaceMapModel::Services services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        services.extras = {t.path("bin/lumetry")};
        SpaceMapModel model(home, cache, false, services);
        model.rescan();
        const auto settled = [&] {
            return model.state().kind == SpaceMapModel::State::Kind::ready && !model.remeasuring();
        };
        ASSERT_TRUE(waitFor(settled, 20'000));
        ASSERT_TRUE(model.root()->node(tool));
        const SizeNode shown = *model.root()->node(tool);
        ASSERT_EQ(shown.identity, itemAt(tool));

        RemovalModel& removal = model.removal();
        std::atomic<int> checked = 0;
        if (row.afterTick) {
            removal.setCheckRunner(
                [&](const std::string& path, const std::optional<SeenItem>& seen, std::stop_token stop) {
                    Trasher trasher(home, services.extras);
                    trasher.setStop(std::move(stop));
                    auto reason = trasher.refusal(path, CleanAction::trash, seen);
                    ++checked;
                    return reason;
                });
        }
        std::optional<std::string> refusedAtTick;
        QObject::connect(&removal, &RemovalModel::shownItemsChanged, &model, [&](const std::vector<std::string>&) {
            if (removal.phase().kind == RemovalModel::Phase::Kind::idle)
                refusedAtTick = removal.refusal(shown).value_or(RemovalRefusal{}).reason;
        });
        const auto replace = [&] {
            fs::rename(tool, tool + ".old");
            t.file(made, 1'200'000);
        };

        if (!row.afterTick) replace();
        removal.toggle(shown);
        if (row.afterTick) {
            ASSERT_TRUE(waitFor([&] { return checked == 1; }, 20'000));
            ASSERT_TRUE(removal.selection().contains(tool));
            replace();
        }
        if (row.afterTick || row.confirmedAtOnce) {
            ASSERT_TRUE(removal.selection().contains(tool));
            removal.moveToTrash();
            ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
            ASSERT_EQ(removal.phase().results.size(), 1u);
            EXPECT_EQ(removal.phase().results[0].outcome,
                      TrashResult::Outcome::refused(std::string(Trasher::changedSinceShown)));
        } else {
            ASSERT_TRUE(waitFor([&] { return refusedAtTick.has_value(); }, 20'000));
            EXPECT_EQ(*refusedAtTick, Trasher::changedSinceShown);
            EXPECT_FALSE(removal.selection().contains(tool));
        }

        // Nothing moved, and the row shows the folder there now.
        ASSERT_TRUE(waitFor([&] { return settled() && model.root()->node(tool)->identity == itemAt(tool); }, 20'000));
        EXPECT_TRUE(fs::exists(t.path(made)));
        EXPECT_TRUE(fs::exists(tool + ".old"));
        EXPECT_TRUE(fs::is_empty(t.dir("data/Trash/files")));
        EXPECT_EQ(model.root()->node(tool)->bytes, testing::duBytes(tool));
        EXPECT_EQ(model.root()->node(tool)->isDirectory, folder);
        if (folder) {
            ASSERT_TRUE(model.root()->node(tool + ".old"));
            EXPECT_EQ(model.root()->node(tool + ".old")->identity, shown.identity) << "the scanned one, renamed";
            EXPECT_EQ(model.root()->bytes, testing::duBytes(home));
        }
        model.waitForSaves();
        const std::optional<CachedScan> saved = cache.load();
        ASSERT_TRUE(saved);
        ASSERT_TRUE(saved->tree.node(tool));
        EXPECT_EQ(saved->tree.node(tool)->identity, itemAt(tool));

        // What the row shows now is what goes, with the size shown.
        removal.dismissResults();
        const SizeNode now = *model.root()->node(tool);
        removal.toggle(now);
        ASSERT_TRUE(removal.selection().contains(tool));
        removal.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
        ASSERT_EQ(removal.phase().results.size(), 1u);
        EXPECT_EQ(removal.phase().results[0].outcome.kind, TrashResult::Outcome::Kind::moved)
            << removal.phase().results[0].outcome.description();
        EXPECT_EQ(removal.phase().results[0].bytes, now.bytes);
        EXPECT_FALSE(fs::exists(tool));
        EXPECT_TRUE(fs::exists(tool + ".old"));
        ASSERT_TRUE(waitFor(settled, 20'000));
    }
}

}  // namespace
}  // namespace lumetry
