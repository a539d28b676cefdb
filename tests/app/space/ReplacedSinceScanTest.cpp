#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/kit/IdentifierText.h"
#include "app/kit/Theme.h"
#include "app/space/DetailsPanel.h"
#include "app/space/FolderList.h"
#include "app/space/SpaceMapModel.h"
#include "app/space/SpaceMapScreen.h"
#include "app/space/SpaceText.h"
#include "core/base/PathParts.h"
#include "probe/disk/DiskScanner.h"
#include "probe/disk/InodeBirths.h"
#include "probe/disk/NestedCheck.h"
#include "probe/disk/Trasher.h"
#include "tests/app/kit/KeyboardWalk.h"
#include "tests/app/live/WaitFor.h"
#include "tests/app/space/ShownTexts.h"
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

// Each node's size and item by path, as a tree shows them.
void shownBelow(const SizeNode& node, std::map<std::string, std::pair<std::uint64_t, std::optional<ItemIdentity>>>& out)
{
    out[node.path] = {node.bytes, node.identity};
    for (const SizeNode& child : node.children) shownBelow(child, out);
}

// A home scanned by a live map with the real delete list, its saved scan
// and its Trash in the test's own folders.
struct ScannedHome {
    testing::TempTree t;
    testing::ScopedDataHome dataHome{t.path("data")};
    std::string home = t.path("home");
    ScanCache cache{.path = t.path("saved/space-map.json")};
    std::unique_ptr<SpaceMapModel> model;

    // What the removal rules keep besides the home: this app's own program.
    std::vector<std::string> extras() { return {t.path("bin/lumetry")}; }
    void open()
    {
        SpaceMapModel::Services services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        services.extras = extras();
        model = std::make_unique<SpaceMapModel>(home, cache, false, services);
    }
    bool settled() const { return model->state().kind == SpaceMapModel::State::Kind::ready && !model->remeasuring(); }
    // A cache folder ~/.cache/tool of `bytes` and a document beside it,
    // scanned by a new map; whether the scan ended.
    bool scanTool(std::size_t bytes)
    {
        t.file("home/.cache/tool/blob.bin", bytes);
        t.file("home/Documents/report.bin", 2'000'000);
        open();
        model->rescan();
        return waitFor([&] { return settled(); }, 20'000);
    }
    // Moves the row's item to the Trash as the sheet's "Delete" does; its result.
    std::optional<TrashResult> deleteRow(const std::string& path)
    {
        RemovalModel& removal = model->removal();
        removal.dismissResults();
        const SizeNode* node = model->root()->node(path);
        if (!node) return std::nullopt;
        removal.toggle(*node);
        if (!removal.selection().contains(path)) return std::nullopt;
        removal.moveToTrash();
        if (!waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000)) return {};
        if (removal.phase().results.size() != 1) return std::nullopt;
        return removal.phase().results[0];
    }
};

// How the item that took a row's place holds a store's file.
enum class Held { copied, linkedInHome, linkedOutside };

// The row is refused when ticked and measured again, as the walk counts
// it, whatever the item that took its place holds: a folder of hard links
// into a store elsewhere in the home (as pnpm's node_modules) or outside
// it, or a file that is another name of one, as well as copies. The tree
// then agrees with a scan made now, every folder of it, and a folder
// ticked again goes with the size shown.
TEST(ReplacedSinceScan, ARefusedRowIsMeasuredAgainWhateverItsItemHolds)
{
    struct Row {
        const char* what;
        const char* item;  // below the home
        Held held;
    };
    const Row rows[] = {
        {"a folder of copies of a store's files", ".cache/tool", Held::copied},
        {"a folder of hard links into a store in the home, as pnpm's", ".cache/tool", Held::linkedInHome},
        {"a folder of hard links into a store outside the home", ".cache/tool", Held::linkedOutside},
        {"a file of the home copied from a store", "disk.img", Held::copied},
        {"a file of the home that is another name of a store's", "disk.img", Held::linkedInHome},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A row that fails ends there; the next is tried.
        [&] {
            ScannedHome h;
            const bool folder = std::string(row.item) == ".cache/tool";
            h.t.file(folder ? "home/.cache/tool/blob.bin" : "home/disk.img", 5'000'000);
            h.t.file("home/Documents/report.bin", 2'000'000);
            const std::string store = h.t.file(
                row.held == Held::linkedOutside ? "store/pkg.bin" : "home/.local/share/pnpm/store/pkg.bin", 1'500'000);
            const std::string item = h.home + "/" + row.item;
            h.open();
            h.model->rescan();
            ASSERT_TRUE(waitFor([&] { return h.settled(); }, 20'000));
            const SizeNode shown = *h.model->root()->node(item);

            std::filesystem::rename(item, item + ".old");
            const std::string held = folder ? item + "/pkg.bin" : item;
            if (folder) h.t.file(std::string(row.item).insert(0, "home/") + "/own.bin", 1'200'000);
            if (row.held == Held::copied) {
                std::filesystem::copy_file(store, held);
            } else {
                std::filesystem::create_hard_link(store, held);
            }
            RemovalModel& removal = h.model->removal();
            removal.toggle(shown);
            // A file the walk meets first under the store's name has no row of its own.
            const auto measuredAgain = [&] {
                const SizeNode* node = h.settled() ? h.model->root()->node(item) : nullptr;
                return node ? node->identity == itemAt(item) : h.settled() && !folder;
            };
            ASSERT_TRUE(waitFor(measuredAgain, 20'000)) << "the row still shows the item the scan measured";
            EXPECT_FALSE(removal.selection().contains(item));

            std::map<std::string, std::pair<std::uint64_t, std::optional<ItemIdentity>>> now, scan;
            shownBelow(*h.model->root(), now);
            shownBelow(DiskScanner(h.home).scan(h.home, std::nullopt, {}), scan);
            EXPECT_EQ(now, scan) << "the map agrees with a scan made now";
            EXPECT_EQ(h.model->root()->bytes, testing::duBytes(h.home));
            if (!folder) return;
            const std::uint64_t bytes = h.model->root()->node(item)->bytes;
            const std::optional<TrashResult> moved = h.deleteRow(item);
            ASSERT_TRUE(moved);
            EXPECT_EQ(moved->outcome.kind, TrashResult::Outcome::Kind::moved) << moved->outcome.description();
            EXPECT_EQ(moved->bytes, bytes);
            EXPECT_TRUE(std::filesystem::exists(store));
            ASSERT_TRUE(waitFor([&] { return h.settled(); }, 20'000));
        }();
    }
}

// The tree as a scan saved before it kept which item each node measured.
SizeNode withoutItems(const SizeNode& node)
{
    SizeNode copy = node;
    copy.identity.reset();
    std::vector<SizeNode> children;
    for (const SizeNode& child : node.children) children.push_back(withoutItems(child));
    copy.children = SizeNodeList(std::move(children));
    return copy;
}

// A row of a scan saved before identities were kept can't tell whether its
// item was replaced: ticked, it is measured again first, as a refused row
// is, and ticked again the list and the move take what is there now, with
// its size; never the size the old scan showed for another item.
TEST(ReplacedSinceScan, ARowOfAScanSavedWithoutItsItemsIsMeasuredAgainBeforeItIsListed)
{
    ScannedHome h;
    ASSERT_TRUE(h.scanTool(9'000'000));
    h.model->waitForSaves();
    std::optional<CachedScan> saved = h.cache.load();
    ASSERT_TRUE(saved);
    saved->tree = withoutItems(saved->tree);
    h.cache.save(*saved);

    const std::string tool = h.home + "/.cache/tool";
    std::filesystem::remove_all(tool);
    h.t.file("home/.cache/tool/new.bin", 6'000'000);
    h.open();
    h.model->appear();
    ASSERT_TRUE(h.model->root() && h.model->root()->node(tool));
    const SizeNode old = *h.model->root()->node(tool);
    ASSERT_FALSE(old.identity);
    RemovalModel& removal = h.model->removal();
    removal.toggle(old);
    EXPECT_FALSE(removal.selection().contains(tool)) << "listed with the old scan's size";
    ASSERT_TRUE(waitFor([&] { return h.settled() && h.model->root()->node(tool)->identity == itemAt(tool); }, 20'000));
    EXPECT_EQ(h.model->root()->node(tool)->bytes, testing::duBytes(tool));
    ASSERT_TRUE(removal.notice());
    EXPECT_EQ(SpaceText::leftAlone(*removal.notice()),
              "tool was left alone. The saved scan didn't note which item this was. What is there now is shown.");

    const std::optional<TrashResult> moved = h.deleteRow(tool);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->outcome.kind, TrashResult::Outcome::Kind::moved) << moved->outcome.description();
    EXPECT_LT(moved->bytes, 7'000'000u);
    EXPECT_FALSE(std::filesystem::exists(tool));
}

// Replaced after the move's own check passed, at each step before the act:
// the act's last look refuses it, nothing goes, and the row is told as one
// refused at the check: measured again, the current row, and why it was
// left alone said with the sentence the move gave.
TEST(ReplacedSinceScan, ARowReplacedAfterTheMovesCheckIsMeasuredAgain)
{
    for (const Trasher::Step at : {Trasher::Step::checked, Trasher::Step::moving}) {
        SCOPED_TRACE(int(at));
        ScannedHome h;
        ASSERT_TRUE(h.scanTool(5'000'000));
        const std::string tool = h.home + "/.cache/tool";
        const SizeNode shown = *h.model->root()->node(tool);
        RemovalModel& removal = h.model->removal();
        const std::string home = h.home;
        const std::vector<std::string> extras = h.extras();
        removal.setTrashRunner([&, home, extras, at](const std::vector<TrashItem>& items) {
            Trasher trasher(home, extras);
            trasher.setStepHook([&](Trasher::Step step) {
                if (step != at) return;
                fs::rename(tool, tool + ".old");
                h.t.file("home/.cache/tool/new.bin", 1'200'000);
            });
            return trasher.trash(items);
        });
        removal.toggle(shown);
        ASSERT_TRUE(removal.selection().contains(tool));
        removal.moveToTrash();
        ASSERT_TRUE(waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
        ASSERT_EQ(removal.phase().results.size(), 1u);
        EXPECT_EQ(removal.phase().results[0].outcome, TrashResult::Outcome::refused(std::string(NestedCheck::changed)));
        ASSERT_TRUE(
            waitFor([&] { return h.settled() && h.model->root()->node(tool)->identity == itemAt(tool); }, 20'000));
        EXPECT_EQ(h.model->root()->node(tool)->bytes, testing::duBytes(tool));
        ASSERT_TRUE(removal.notice()) << "why it was left alone";
        EXPECT_EQ(SpaceText::leftAlone(*removal.notice()),
                  "tool wasn't deleted. It changed on disk while Lumetry was checking it. What is there now is shown.");
        EXPECT_EQ(h.model->inspectedPath(), tool) << "the current row";
        EXPECT_TRUE(fs::exists(tool + "/new.bin"));
        EXPECT_TRUE(fs::exists(tool + ".old/blob.bin"));
        EXPECT_TRUE(fs::is_empty(h.t.dir("data/Trash/files")));
    }
}

// A row refused as changed whose folder can't be measured again (gone
// right after the check) says so, and keeps saying it until the user acts.
TEST(ReplacedSinceScan, ARowThatCantBeMeasuredAgainSaysSo)
{
    ScannedHome h;
    ASSERT_TRUE(h.scanTool(5'000'000));
    const std::string tool = h.home + "/.cache/tool";
    const SizeNode shown = *h.model->root()->node(tool);
    RemovalModel& removal = h.model->removal();
    const std::string home = h.home;
    const std::vector<std::string> extras = h.extras();
    removal.setCheckRunner(
        [&, home, extras](const std::string& path, const std::optional<SeenItem>& seen, std::stop_token stop) {
            Trasher trasher(home, extras);
            trasher.setStop(std::move(stop));
            auto reason = trasher.refusal(path, CleanAction::trash, seen);
            std::filesystem::remove_all(home + "/.cache");
            return reason;
        });
    std::filesystem::rename(tool, tool + ".old");
    h.t.file("home/.cache/tool/new.bin", 1'200'000);
    removal.toggle(shown);
    ASSERT_TRUE(waitFor([&] { return removal.notice() && h.settled(); }, 20'000));
    ASSERT_TRUE(waitFor([&] { return removal.notice()->measure != RemovalModel::Notice::Measure::pending; }, 5'000));
    EXPECT_EQ(SpaceText::leftAlone(*removal.notice()),
              "tool was left alone. It changed since Lumetry looked at it. Lumetry couldn't measure it again; scan "
              "again to see what is there now.");
    EXPECT_EQ(h.model->inspectedPath(), tool);
    EXPECT_EQ(h.model->root()->node(tool)->identity, shown.identity) << "nothing new was seen";
    h.model->zoom(h.home + "/Documents");
    EXPECT_FALSE(removal.notice()) << "acting again takes it away";
}

// The item inspected is gone when its folder is measured again: the folder
// becomes the inspected item, and the details list the biggest files of the
// item they show, not none.
TEST(ReplacedSinceScan, AnInspectedItemGoneWhenMeasuredAgainLeavesItsFolderWithItsBiggestFiles)
{
    ScannedHome h;
    h.t.file("home/Downloads/gone.bin", 3'000'000);
    h.t.file("home/Downloads/kept.bin", 5'000'000);
    h.open();
    h.model->rescan();
    ASSERT_TRUE(waitFor([&] { return h.settled(); }, 20'000));
    const std::string downloads = h.home + "/Downloads";
    const std::string gone = downloads + "/gone.bin";
    h.model->open(downloads);
    h.model->open(gone);
    ASSERT_EQ(h.model->inspectedPath(), gone);
    DetailsPanel panel(*h.model);
    std::filesystem::remove(gone);
    h.model->measureAgain({gone});
    ASSERT_TRUE(waitFor([&] { return h.settled() && !h.model->root()->node(gone); }, 20'000));
    panel.refresh();
    EXPECT_EQ(h.model->inspectedPath(), downloads);
    ASSERT_EQ(h.model->inspected()->path, downloads);
    EXPECT_EQ(h.model->biggestFiles(), h.model->inspected()->biggestFiles(SpaceMapModel::biggestFileCount));
    ASSERT_EQ(h.model->biggestFiles().size(), 1u);
    EXPECT_EQ(h.model->biggestFiles()[0].path, downloads + "/kept.bin");
    const QStringList shown = test::shownTexts(&panel);
    EXPECT_FALSE(shown.contains("No files over 1 MB in here")) << ::testing::PrintToString(test::utf8(shown));
}

void saveShotOf(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("LUMETRY_SHOTS");
    if (!dir.isEmpty()) w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

// The label on screen that holds `part`, if any.
QLabel* labelWith(QWidget& in, const QString& part)
{
    for (QLabel* label : in.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&in) && label->text().contains(part)) return label;
    }
    return nullptr;
}

// A row replaced since the scan, ticked or deleted on the screen, or
// replaced after the move's check passed: once it is measured again, why
// nothing was taken is on screen where the user acted (the details of the
// row that replaced it, or the hint line with the details folded away), and
// that row is the current one, in view; the next act takes the reason away.
TEST(ReplacedSinceScan, WhyAReplacedRowWasLeftAloneStaysWhereTheUserActed)
{
    // Ticked and moved at once, the move's own look finds it changed.
    enum class Act { tick, deleteKey, tickBiggestFile, replacedAtTheMove };
    struct Case {
        const char* what;
        int window;  // the main window's width; its sidebar takes the rest
        Act act;
    };
    const Case cases[] = {
        {"a tick at 1180 px", 1180, Act::tick},
        {"Delete at 1180 px", 1180, Act::deleteKey},
        {"Delete at 720 px, the details folded", 720, Act::deleteKey},
        {"a file ticked under Biggest files", 1180, Act::tickBiggestFile},
        {"replaced at the move at 1180 px", 1180, Act::replacedAtTheMove},
        {"replaced at the move at 720 px, the details folded", 720, Act::replacedAtTheMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        [&] {
            ScannedHome h;
            h.t.file("home/.cache/tool/blob.bin", 30'000'000);
            h.t.file("home/.cache/deep/big.bin", 20'000'000);
            for (int i = 0; i < 16; ++i)
                h.t.file("home/.cache/app" + std::to_string(i) + "/data.bin", 2'000'000 + 4096 * std::size_t(i));
            h.open();
            h.model->rescan();
            ASSERT_TRUE(waitFor([&] { return h.settled(); }, 20'000));
            const bool file = c.act == Act::tickBiggestFile;
            const bool atMove = c.act == Act::replacedAtTheMove;
            const std::string item = h.home + (file ? "/.cache/deep/big.bin" : "/.cache/tool");
            const std::string_view reason = atMove ? NestedCheck::changed : Trasher::changedSinceShown;
            const QString why = QString::fromStdString(std::string(PathParts::fileName(item)) +
                                                       (atMove ? " wasn't deleted. " : " was left alone. ") +
                                                       std::string(reason) + ".");
            h.model->open(h.home + "/.cache");

            SpaceMapScreen screen(*h.model, false);
            screen.setAttribute(Qt::WA_DontShowOnScreen);
            screen.resize(c.window - (c.window < 900 ? 180 : 200), 726 - 46);
            screen.show();
            QApplication::setActiveWindow(&screen);
            QCoreApplication::processEvents();
            const bool panel = c.window >= 1100;
            ASSERT_EQ(screen.details()->isVisible(), panel);
            FolderList* list = screen.list();
            const auto rowOf = [&](const std::string& path) -> std::optional<std::size_t> {
                for (std::size_t i = 0; i < list->rows().size(); ++i)
                    if (list->rows()[i]->path == path) return i;
                return std::nullopt;
            };

            // Replaced by a small one, which sorts last among the rows.
            const auto replace = [&] {
                std::filesystem::remove_all(item);
                h.t.file(item.substr(h.t.path("").size() + 1) + (file ? "" : "/new.bin"), 1'200'000);
            };
            const auto tick = [&] {
                const QPoint at = list->checkbox(*rowOf(item)).center();
                QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &release);
            };
            if (!atMove) replace();
            switch (c.act) {
                case Act::tick: tick(); break;
                case Act::replacedAtTheMove: {
                    RemovalModel& removal = h.model->removal();
                    removal.setTrashRunner(
                        [&, home = h.home, extras = h.extras()](const std::vector<TrashItem>& items) {
                            Trasher trasher(home, extras);
                            trasher.setStepHook([&](Trasher::Step step) {
                                if (step == Trasher::Step::checked) replace();
                            });
                            return trasher.trash(items);
                        });
                    tick();
                    ASSERT_TRUE(removal.selection().contains(item));
                    removal.moveToTrash();
                    ASSERT_TRUE(
                        waitFor([&] { return removal.phase().kind == RemovalModel::Phase::Kind::done; }, 20'000));
                    break;
                }
                case Act::deleteKey:
                    h.model->setInspectedPath(item);
                    h.model->refreshInspected();
                    list->setFocus(Qt::MouseFocusReason);
                    test::pressKey(list, Qt::Key_Delete);
                    break;
                case Act::tickBiggestFile: {
                    QAbstractButton* box = nullptr;
                    for (QWidget* row : screen.details()->findChildren<QWidget*>("fileRow")) {
                        for (auto* name : row->findChildren<IdentifierText*>())
                            if (name->value() == "big.bin") box = row->findChild<QAbstractButton*>();
                    }
                    ASSERT_TRUE(box) << "big.bin is under Biggest files";
                    box->click();
                    break;
                }
            }
            ASSERT_TRUE(waitFor(
                [&] {
                    const SizeNode* node = h.model->root()->node(item);
                    return h.settled() && node && node->identity == itemAt(item);
                },
                20'000));
            // Refused at the move, it stays listed while the results show.
            if (!atMove) {
                EXPECT_TRUE(h.model->removal().selection().isEmpty());
            }
            EXPECT_FALSE(QApplication::activeModalWidget()) << "no sheet asks about it";
            waitFor([&] { return labelWith(screen, why) != nullptr; }, 2'000);
            QLabel* said = labelWith(screen, why);
            ASSERT_TRUE(said) << ::testing::PrintToString(test::utf8(test::shownTexts(&screen)));
            if (panel) {
                EXPECT_TRUE(screen.details()->isAncestorOf(said)) << "said in the details";
                EXPECT_TRUE(test::inView(*said));
            } else {
                EXPECT_EQ(said->objectName(), "keyHint") << "said in the hint line";
            }
            EXPECT_TRUE(said->text().contains(QString::fromStdString(std::string(PathParts::fileName(item)))))
                << "it names the item: " << said->text().toStdString();
            // The row that replaced it is the current one, in view.
            EXPECT_EQ(h.model->inspectedPath(), item);
            if (!file) {
                const auto row = rowOf(item);
                ASSERT_TRUE(row);
                EXPECT_EQ(list->selectedIndex(), row);
                EXPECT_TRUE(list->viewport()->rect().contains(list->checkbox(*row))) << "its row is in view";
            }
            const QString name = QStringLiteral("left-alone-%1-%2").arg(c.window).arg(static_cast<int>(c.act));
            saveShotOf(screen, name + "-light.png");
            {
                Theme::ScopedScheme dark(Theme::Scheme::dark);
                QCoreApplication::processEvents();
                saveShotOf(screen, name + "-dark.png");
            }

            // The next act: the reason goes.
            list->setFocus(Qt::MouseFocusReason);
            test::pressKey(list, Qt::Key_Up);
            QCoreApplication::processEvents();
            waitFor([&] { return labelWith(screen, why) == nullptr; }, 2'000);
            EXPECT_FALSE(labelWith(screen, why)) << "still said after the user moved on";
        }();
    }
}

}  // namespace
}  // namespace lumetry
