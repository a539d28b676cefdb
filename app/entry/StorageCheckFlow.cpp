/*
 * Drives a SpaceMapModel and its RemovalModel through scan, delete, save and rescan inside a
 * freshly named scratch root, pumping Qt events between steps because results arrive through the
 * event loop. The steps build on one another: the second delete needs the first result still
 * standing, and the saved scan is checked before a new scan replaces it. The sequence runs in a
 * lambda that returns at the first failed step, while strings declared before it carry the Trash
 * locations out to the cleanup. That cleanup follows an early return too, and restores permissions
 * before it erases.
 */
#include "app/entry/StorageCheckFlow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/entry/SelfTestScratch.h"
#include "app/entry/TrashSelfTest.h"
#include "app/space/SpaceMapModel.h"
#include "core/base/Format.h"
#include "probe/AppDataFolder.h"
#include "probe/disk/FreedesktopTrash.h"

namespace lumetry::StorageCheckFlow {

namespace {

using namespace SelfTestScratch;
namespace fs = std::filesystem;
using Phase = RemovalModel::Phase::Kind;

// Fills the file in pieces of at most 64 KiB, so memory use doesn't grow with the size: 8,000,000
// bytes take 122 full chunks and a last one of 4,608. On success ec is left as it was, which lets
// the setup chain its steps on !ec.
void writeFile(const std::string& path, std::size_t size, char byte, std::error_code& ec)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string chunk(64 * 1024, byte);
    for (std::size_t left = size; out && left > 0;) {
        const std::size_t n = std::min(left, chunk.size());
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    // Buffered bytes may fail only when they reach the disk, so the flush has to come before the
    // stream is tested.
    out.flush();
    // A stream keeps no error code of its own. EIO stands in when errno is zero, because a code of
    // zero would read as success.
    if (!out) ec = std::error_code(errno ? errno : EIO, std::generic_category());
}

// Lets the event loop deliver the model's background results, 50 ms at a
// time, until the condition holds or the time is up.
template <typename Condition>
bool waitFor(double seconds, Condition condition)
{
    // A limit of zero skips the loop, and the condition is then tested once by the final return.
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QDeadlineTimer slice(50);
        while (!slice.hasExpired() && !condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One last test, since the events handled just before the deadline may have met the condition.
    return condition();
}

// Compares whole paths with the arcs of the current zoom, so the caller first has to zoom to a
// place where the folder would show.
bool drawn(const SpaceMapModel& model, const std::string& path)
{
    for (const SunburstArc& arc : model.arcs()) {
        if (arc.path == path) return true;
    }
    return false;
}

}  // namespace

int run(const Environment& env)
{
    // Stays null when the caller already has an application object. Otherwise it owns one that is
    // destroyed when run returns, after the model inside the lambda is gone.
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps a reference to argc and the argv pointer for as
        // long as it lives.
        static int argc = 1;
        static char name[] = "lumetry";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::ostream& err = *env.err;
    // Returns the failing status itself, so a step can print its line and leave the sequence in
    // one return statement.
    const auto fail = [&](const std::string& message) {
        err << "flow-test failed: " << message << "\n";
        return 1;
    };
    // With a waitScale of 0.1 a 60-second limit becomes 6 seconds; the slices inside waitFor keep
    // their length.
    const auto limit = [&](double seconds) { return seconds * env.waitScale; };

    const std::string root = env.temporaryFolder + "/qf-flow-test-" + env.uuid();
    const std::string home = root + "/home";
    const std::string a = home + "/Downloads/old-stuff";
    const std::string b = home + "/Downloads/more-stuff";
    // Beside the scratch home and not inside it, so writing the saved scan doesn't alter what the
    // scan measures.
    const std::string cachePath = root + "/space-map.json";
    // These locations live outside the lambda and stay empty until a move succeeds. The cleanup
    // takes a non-empty one as a folder to erase from the Trash.
    std::string firstMoved;
    std::string secondMoved;
    std::string wronglyMoved;
    const std::string sealed = home + "/Downloads/sealed-stuff";

    // Called on the spot, so that an early return leaves only the lambda and still reaches the
    // cleanup. The model is local to it and therefore destroyed before the scratch folder is
    // removed.
    const int status = [&]() -> int {
        std::error_code ec;
        fs::create_directories(a + "/inner", ec);
        // The first folder holds 11,000,000 bytes of file content out of 14,000,000 in the home,
        // so its removal shows clearly in the total. Documents is in neither delete and keeps the
        // tree from becoming empty.
        if (!ec) writeFile(a + "/big.bin", 8'000'000, '\x01', ec);
        if (!ec) writeFile(a + "/inner/more.bin", 3'000'000, '\x02', ec);
        if (!ec) fs::create_directories(b, ec);
        if (!ec) writeFile(b + "/old.bin", 1'000'000, '\x04', ec);
        if (!ec) fs::create_directories(home + "/Documents", ec);
        if (!ec) writeFile(home + "/Documents/keep.bin", 2'000'000, '\x03', ec);
        if (ec) return fail("setup: " + ec.message());

        // Never shown, so access stays unknown and the scan walks the scratch home.
        SpaceMapServices services;
        services.access = [](const std::string&) { return FullDiskAccess::State::unknown; };
        SpaceMapModel model(home, ScanCache{.path = cachePath}, false, services);
        using Kind = SpaceMapModel::State::Kind;
        model.rescan();
        // A ready state alone isn't enough, because the root is dereferenced right after the wait.
        if (!waitFor(limit(60), [&] { return model.state().kind == Kind::ready && model.root(); })) {
            return fail("the first scan never finished");
        }
        const std::uint64_t before = model.root()->bytes;
        const SizeNode* found = model.root()->node(a);
        if (!found) return fail("the folder is missing from the scan");
        // A copy, because the pointer leads into the model's tree and the move is expected to take
        // that node out of it.
        const SizeNode first = *found;
        // Brings the folder's level onto the rings. Seeing it drawn now is what gives meaning to
        // the later check that it is no longer drawn.
        model.zoom(home + "/Downloads");
        if (!drawn(model, a)) return fail("the folder is not drawn before the delete");

        RemovalModel& removal = model.removal();
        removal.deleteNow(first);
        if (!removal.confirming()) {
            const auto refusal = removal.refusal(first);
            return fail("Delete did not open the confirm window: " + (refusal ? refusal->reason : "no refusal"));
        }
        removal.moveToTrash();
        if (!waitFor(limit(60), [&] { return removal.phase().kind == Phase::done; }))
            return fail("the move never finished");
        const auto& results = removal.phase().results;
        if (results.empty()) return fail("no result");
        if (results.front().outcome.kind != TrashResult::Outcome::Kind::moved) {
            return fail("the folder was not moved: " + results.front().outcome.description());
        }
        // Noted before the checks that follow, so that a failure in one of them still lets the
        // cleanup find the folder in the Trash.
        firstMoved = results.front().outcome.text;
        if (exists(a)) return fail("the folder is still on disk");
        if (model.root()->node(a)) return fail("the folder is still in the tree");
        if (drawn(model, a)) return fail("the folder is still drawn");
        if (!model.root() || model.root()->bytes >= before) return fail("the total did not go down");
        const std::uint64_t after = model.root()->bytes;

        const SizeNode* secondFound = model.root() ? model.root()->node(b) : nullptr;
        if (!secondFound) return fail("the second folder is missing from the tree");
        const SizeNode second = *secondFound;
        // Puts the focus on the very folder about to be deleted, which sets up the later check
        // that the focus falls back to its parent.
        model.zoom(b);
        removal.deleteNow(second);  // the first result still shows: the delete dismisses it itself
        if (!removal.confirming()) return fail("a second delete did nothing while the first one's result was showing");
        removal.moveToTrash();
        // The first move ended in the same phase, so the result's path is compared as well to tie
        // the done phase to this move.
        if (!waitFor(limit(60), [&] {
                return removal.phase().kind == Phase::done && !removal.phase().results.empty() &&
                       removal.phase().results.front().path == b;
            })) {
            return fail("the second move never finished");
        }
        if (removal.phase().kind != Phase::done || removal.phase().results.empty() ||
            removal.phase().results.front().outcome.kind != TrashResult::Outcome::Kind::moved) {
            return fail("the second folder was not moved");
        }
        secondMoved = removal.phase().results.front().outcome.text;
        if (exists(b)) return fail("the second folder is still on disk");
        if (model.focusPath() != home + "/Downloads") {
            return fail("deleting the folder on screen jumped to " + model.focusPath().value_or("nothing") +
                        " instead of its parent");
        }

        const ScanCache cache{.path = cachePath};
        // The outcome of this wait is ignored on purpose, since the load after it decides. A
        // missing save also ends the wait, but then fails that check.
        waitFor(limit(10), [&] {
            model.waitForSaves();
            const auto saved = cache.load();
            return !saved || !saved->tree.node(a);
        });
        model.waitForSaves();
        const auto saved = cache.load();
        if (!saved || saved->tree.node(a)) return fail("the saved scan still has the folder");

        // The earlier checks looked at the model's own updated tree and its saved copy; this scan
        // reads the disk again.
        model.rescan();
        if (!waitFor(limit(60), [&] { return model.state().kind == Kind::ready; })) {
            return fail("the second scan never finished");
        }
        if (model.root() && model.root()->node(a)) return fail("the folder came back after a new scan");

        // The data folder in use, wherever the data home is, never enters the list.
        const std::string dataFolder = AppDataFolder::url(AppDataFolder::applicationSupportFor(home));
        // Built by hand, because the data folder need not lie in the scanned scratch home. Only
        // the path and the directory flag describe it to the removal model.
        const SizeNode data{.name = "Lumetry", .path = dataFolder, .isDirectory = true};
        removal.deleteNow(data);
        // Both are checked: no confirm window may open, and the path may not sit unseen in the
        // selection either.
        if (removal.confirming() || removal.selection().contains(dataFolder)) {
            return fail("the data folder " + dataFolder + " entered the delete list");
        }
        const auto dataRefusal = removal.refusal(data);
        if (!dataRefusal) return fail("the data folder " + dataFolder + " was not refused");
        // A folder holding one that can't be opened is refused by the move.
        // Root opens every folder, so only another account sees this.
        std::string lockedRefusal = "not tried with root's rights";
        if (::geteuid() != 0) {
            fs::create_directories(sealed + "/locked", ec);
            if (!ec) writeFile(sealed + "/locked/kept.bin", 1000, '\x05', ec);
            if (ec) return fail("setup: " + ec.message());
            ::chmod((sealed + "/locked").c_str(), 0);
            // Made by hand as well, since this folder was created after the last scan and the tree
            // doesn't know it.
            const SizeNode held{.name = "sealed-stuff", .path = sealed, .isDirectory = true};
            removal.deleteNow(held);
            // The list has to accept the folder here, otherwise the refusal below wouldn't come
            // from the move.
            if (!removal.confirming()) return fail("the folder holding a locked one was not listed");
            removal.moveToTrash();
            if (!waitFor(limit(60), [&] { return removal.phase().kind == Phase::done; }))
                return fail("the move of the folder holding a locked one never finished");
            const auto& outcome = removal.phase().results.front().outcome;
            // Recorded before the failure is reported, so that the cleanup can unlock and erase a
            // folder that should have stayed.
            if (outcome.kind == TrashResult::Outcome::Kind::moved) wronglyMoved = outcome.text;
            if (outcome.kind != TrashResult::Outcome::Kind::refused || !exists(sealed)) {
                return fail("the folder holding a locked one was not refused: " + outcome.description());
            }
            lockedRefusal = outcome.text;
        }
        *env.out << "flow-test ok: " << Format::disk(before) << " before, " << Format::disk(after)
                 << " after the delete, a second delete worked without Done, gone after a new scan\n"
                 << "flow-test refused: the data folder (" << dataRefusal->reason
                 << "); a folder holding one that can't be opened (" << lockedRefusal << ")\n";
        return 0;
    }();

    ::chmod((sealed + "/locked").c_str(), 0755);
    // A wrongly moved folder took its locked child along, so the mode is restored at the new place
    // too; without that its contents couldn't be listed and deleted.
    if (!wronglyMoved.empty()) {
        ::chmod((wronglyMoved + "/locked").c_str(), 0755);
        eraseMoved(wronglyMoved, "sealed-stuff");
    }
    if (!secondMoved.empty()) eraseMoved(secondMoved, "more-stuff");
    if (!firstMoved.empty()) eraseMoved(firstMoved, "old-stuff");
    removeScratch(root);
    return status;
}

// The order of the two calls matters: erase runs only once landedInTrash has accepted the location
// for this name. False can also mean that the erase itself failed.
bool eraseMoved(const std::string& location, const std::string& originalName)
{
    return landedInTrash(location, originalName) && FreedesktopTrash::erase(location);
}

// Leaves waitScale at 1.0, so the limits in run apply in full. The streams are the global ones and
// outlive the environment.
Environment systemEnvironment()
{
    Environment env;
    env.temporaryFolder = temporaryFolder();
    env.uuid = TrashSelfTest::randomUUID;
    env.out = &std::cout;
    env.err = &std::cerr;
    return env;
}

}  // namespace lumetry::StorageCheckFlow
