// A folder behind FUSE is scanned, planned, checked and removed as any
// other: what its server writes back for a call is the server's to choose.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/storage/RunningSet.h"
#include "probe/WallClock.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/DiskScanner.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/ProtectedPlaces.h"
#include "probe/disk/SeenItems.h"
#include "probe/disk/Trasher.h"
#include "tests/probe/disk/FuseFolder.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// Scan, plan, move, rescan and delete run in this order on one small home seen through the mount.
// A failed step sets its flag and the rest still run.
TEST(FuseFolder, IsScannedPlannedCheckedMovedAndDeletedAsAnyOther)
{
    const testing::FuseFolder fuse;
    if (!fuse.why().empty()) GTEST_SKIP() << fuse.why();
    // One bit for each step, so the single number the body returns names every step that failed:
    // 24 would be tickRefused and notMoved together.
    enum Fault {
        scanWrong = 1,
        scanWithThreadsWrong = 2,
        notPlanned = 4,
        tickRefused = 8,
        notMoved = 16,
        notDeleted = 32,
        notRescanned = 64,
    };
    TempTree t;
    t.file("source/home/Projects/report/draft.bin", 2'000'000);
    t.file("source/home/Projects/report/notes.txt", 3'000);
    t.file("source/home/.cache/thumbs/large/a.png", 1'500'000);
    t.file("source/home/.cache/thumbs/small/b.png", 20'000);
    const std::string point = t.dir("fuse");
    // Everything in the body goes through the mount; the checks after it read the source folder
    // directly.
    const int answer = fuse.mountIn(t.path("source"), point, [&] {
        const std::string home = point + "/home";
        int faults = 0;
        // The scan reads each folder's birth, as the disk map keeps it.
        for (const auto& [threads, fault] : {std::pair{0u, scanWrong}, std::pair{2u, scanWithThreadsWrong}}) {
            const SizeNode tree = DiskScanner(home, threads).scan(home, std::nullopt, {});
            // The two large files alone make 3,500,000 bytes, so the floor catches a scan and a
            // count that agree on too little.
            if (tree.bytes != testing::duBytes(home) || tree.bytes < 3'500'000) faults |= fault;
        }
        const std::string thumbs = home + "/.cache/thumbs";
        // Measured before anything is removed, as the plan's item must match it and the deletion
        // below passes it on.
        const std::uint64_t thumbsBytes = testing::duBytes(thumbs);
        // The thumbs folder must be offered as one item with its full size, not as its subfolders
        // large and small.
        const CleanPlan plan = CleanerScanner{.home = home}.plan(RunningSet{}, WallClock::now());
        bool planned = false;
        for (const auto& group : plan.groups) {
            planned |= std::any_of(group.items.begin(), group.items.end(), [&](const CleanItem& item) {
                return item.path == thumbs && item.bytes == thumbsBytes;
            });
        }
        if (!planned) faults |= notPlanned;

        // The Trash lies inside the mounted home, so the move stays within the FUSE folder.
        const Trasher trasher(home, {}, FreedesktopTrash(home + "/.local/share", ::getuid()));
        const std::string report = home + "/Projects/report";
        // Looked at before the move, since both the refusal check and the move compare against
        // what was seen.
        const std::optional<SeenItem> seenReport = SeenItems::look(report, ProtectedPlaces::home(home));
        if (!seenReport || trasher.refusal(report, CleanAction::trash, seenReport)) faults |= tickRefused;
        // 2,003,000 is the report's two files: 2,000,000 and 3,000 bytes.
        const auto moved = trasher.perform({TrashItem{report, 2'003'000, seenReport}}, CleanAction::trash);
        if (moved.at(0).outcome.kind != TrashResult::Outcome::Kind::moved || testing::exists(report))
            faults |= notMoved;
        if (!DiskScanner(home).rescan(home + "/Projects")) faults |= notRescanned;

        const std::optional<SeenItem> seenThumbs = SeenItems::look(thumbs, ProtectedPlaces::home(home));
        const auto deleted = trasher.perform({TrashItem{thumbs, thumbsBytes, seenThumbs}}, CleanAction::delete_);
        if (deleted.at(0).outcome.kind != TrashResult::Outcome::Kind::deleted || testing::exists(thumbs))
            faults |= notDeleted;
        return faults;
    });
    // Only a mount that couldn't be made skips; a body that ran too long or died on a signal fails
    // the check below.
    if (answer == -1) GTEST_SKIP() << "no permission to mount a FUSE folder here";
    EXPECT_EQ(answer, 0);
    // Nothing was left behind on the folder under it either.
    EXPECT_FALSE(testing::exists(t.path("source/home/.cache/thumbs")));
    EXPECT_TRUE(testing::exists(t.path("source/home/.local/share/Trash/files/report")));
}

}  // namespace
}  // namespace lumetry
