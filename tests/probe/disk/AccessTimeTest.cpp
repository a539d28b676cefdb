// Every reader of the user's folders leaves their access times as they were:
// the disk map shows them as "Last used", and cache tools age by them.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/storage/RunningSet.h"
#include "probe/FileSource.h"
#include "probe/WallClock.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/DirectoryListing.h"
#include "probe/disk/DiskScanner.h"
#include "probe/disk/FolderSize.h"
#include "probe/disk/FreedesktopTrash.h"
#include "probe/disk/Trasher.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

constexpr std::int64_t agedDays = 40;

// A home whose folders were last read weeks ago, handed to "nobody" but for
// one folder of root's inside it, which nobody may read but not keep from
// being marked read.
class UnreadHome {
public:
    UnreadHome()
    {
        for (const char* rel : {"home/Projects/Music/album/track.bin", "home/.cache/pip/http/a/b/blob.bin",
                                "home/.cache/thumbnails/large/x.png", "home/.cache/rootsown/inner/kept.bin",
                                "home/.local/share/applications/editor.desktop"}) {
            t.file(rel, 8192);
        }
        t.dir("home/Projects/Music/stems");
        t.dir("home/control");
        testing::giveToNobody(home());
        if (::geteuid() == 0) {
            for (const char* rel :
                 {"home/.cache/rootsown", "home/.cache/rootsown/inner", "home/.cache/rootsown/inner/kept.bin"}) {
                ::lchown(t.path(rel).c_str(), 0, 0);
            }
        }
        // Older than a day and than their last change: relatime marks them at the next read.
        const std::int64_t now = static_cast<std::int64_t>(WallClock::now().secondsSince1970);
        const struct timespec times[2] = {{static_cast<time_t>(now - agedDays * 86'400), 0},
                                          {static_cast<time_t>(now - (agedDays + 10) * 86'400), 0}};
        for (const std::string& rel : made()) ::utimensat(AT_FDCWD, t.path(rel).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    std::string home() const { return t.path("home"); }
    std::string path(const std::string& rel) const { return t.path(rel); }

    // Everything made, folders and files, by path below the scratch folder.
    static std::vector<std::string> made()
    {
        return {"home",
                "home/Projects",
                "home/Projects/Music",
                "home/Projects/Music/album",
                "home/Projects/Music/album/track.bin",
                "home/Projects/Music/stems",
                "home/.cache",
                "home/.cache/pip",
                "home/.cache/pip/http",
                "home/.cache/pip/http/a",
                "home/.cache/pip/http/a/b",
                "home/.cache/pip/http/a/b/blob.bin",
                "home/.cache/thumbnails",
                "home/.cache/thumbnails/large",
                "home/.cache/thumbnails/large/x.png",
                "home/.cache/rootsown",
                "home/.cache/rootsown/inner",
                "home/.cache/rootsown/inner/kept.bin",
                "home/.local",
                "home/.local/share",
                "home/.local/share/applications",
                "home/.local/share/applications/editor.desktop",
                "home/control"};
    }

    // Access times by path, read by status alone.
    std::map<std::string, std::int64_t> accessTimes(uid_t reader) const
    {
        std::map<std::string, std::int64_t> times;
        for (const std::string& rel : made()) {
            struct stat st;
            if (::lstat(t.path(rel).c_str(), &st) != 0) continue;
            // Another user's folder can only be read plainly.
            if (reader != 0 && st.st_uid != reader) continue;
            times[rel] = st.st_atim.tv_sec;
        }
        return times;
    }

private:
    TempTree t;
};

// Whether a plain read marks a folder here: not on a file system mounted
// without access times.
bool plainReadMarks(const UnreadHome& home)
{
    const std::string folder = home.path("home/control");
    struct stat before;
    struct stat after;
    if (::lstat(folder.c_str(), &before) != 0) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (::readdir(dir)) {}
    ::closedir(dir);
    return ::lstat(folder.c_str(), &after) == 0 && after.st_atim.tv_sec != before.st_atim.tv_sec;
}

struct Reader {
    const char* name;
    // Reads `home` as the tools do; 0 when it read what is there, else which
    // answer was wrong.
    std::function<int(const std::string& home)> read;
};

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }

std::string readerName(const ::testing::TestParamInfo<std::tuple<Reader, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "AsNobody" : "AsRoot");
}

bool listsName(const DirectoryListing::Result& listing, const std::string& name)
{
    return listing.hasEntries() && std::any_of(listing.entries.begin(), listing.entries.end(),
                                               [&](const DirectoryEntry& entry) { return entry.name == name; });
}

const std::vector<Reader> readers = {
    {"Listing",
     [](const std::string& home) {
         if (!listsName(DirectoryListing::list(home + "/Projects/Music"), "album")) return 1;
         // A folder of another user's is read plainly, not refused.
         if (!listsName(DirectoryListing::list(home + "/.cache/rootsown"), "inner")) return 2;
         const int homeFd = ::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
         const bool listedAt = listsName(DirectoryListing::listAt(homeFd, "Projects"), "Music");
         ::close(homeFd);
         if (!listedAt) return 3;
         int seen = 0;
         const auto kind =
             DirectoryListing::visit(home + "/.cache", [&](std::string_view, const DirectoryEntry&) { ++seen; });
         if (kind != DirectoryListing::Result::Kind::entries || seen != 3) return 4;
         if (!DirectoryListing::isEmptyFolder(home + "/Projects/Music/stems")) return 5;
         if (DirectoryListing::isEmptyFolder(home + "/Projects/Music")) return 6;
         return 0;
     }},
    {"FolderSize",
     [](const std::string& home) {
         const auto bytes = FolderSize::allocatedBytes(home);
         // Four files of 8 KiB, the one in root's folder among them.
         return bytes && *bytes >= 4 * 8192 + testing::allocated(home + "/.cache/rootsown/inner") ? 0 : 1;
     }},
    {"TickCheck",
     [](const std::string& home) {
         const Trasher trasher(home, {}, FreedesktopTrash(home + "/.local/share", ::getuid()));
         if (trasher.refusal(home + "/Projects/Music", CleanAction::trash, std::nullopt)) return 1;
         if (trasher.refusal(home + "/.cache/pip", CleanAction::delete_, std::nullopt)) return 2;
         return 0;
     }},
    {"CleanPlan",
     [](const std::string& home) {
         const CleanerScanner scanner{.home = home};
         const CleanPlan plan = scanner.plan(RunningSet{}, WallClock::now());
         int offered = 0;
         for (const auto& group : plan.groups) {
             for (const auto& item : group.items) {
                 if (scanner.heldBack(item, RunningSet{})) return 1;
                 ++offered;
             }
         }
         return offered >= 2 ? 0 : 2;
     }},
    {"AppEntries",
     [](const std::string& home) {
         const std::string folder = home + "/.local/share/applications";
         std::vector<std::string> names;
         if (!FileSource().list(folder, names) || names != std::vector<std::string>{"editor.desktop"}) return 1;
         std::string text;
         return FileSource().read(folder + "/editor.desktop", text) && text.size() == 8192 ? 0 : 2;
     }},
    {"Rescan",
     [](const std::string& home) {
         const auto node = DiskScanner(home, 0).rescan(home + "/Projects");
         return node && node->bytes >= 8192 ? 0 : 1;
     }},
    {"Scan",
     [](const std::string& home) {
         const SizeNode tree = DiskScanner(home, 2).scan(home, std::nullopt, {});
         return tree.bytes >= 4 * 8192 ? 0 : 1;
     }},
};

class ReadersLeaveAccessTimes : public ::testing::TestWithParam<std::tuple<Reader, bool>> {};

TEST_P(ReadersLeaveAccessTimes, OfEverythingTheyRead)
{
    const auto& [reader, asNobody] = GetParam();
    if (asNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
    UnreadHome home;
    const auto before = home.accessTimes(asNobody ? 65534 : 0);
    if (!plainReadMarks(home)) GTEST_SKIP() << "this file system doesn't mark folders read";
    const std::string path = home.home();
    const int answer = asNobody ? testing::asNobody([&] { return reader.read(path); }) : reader.read(path);
    ASSERT_NE(answer, -1) << "could not run as an unprivileged user";
    EXPECT_EQ(answer, 0);
    // What it marked read; the control folder was read plainly on purpose.
    std::vector<std::string> marked;
    for (const auto& [rel, time] : home.accessTimes(asNobody ? 65534 : 0)) {
        if (rel != "home/control" && time != before.at(rel)) marked.push_back(rel);
    }
    EXPECT_EQ(marked, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AllReaders, ReadersLeaveAccessTimes,
                         ::testing::Combine(::testing::ValuesIn(readers), ::testing::Bool()), readerName);

}  // namespace
}  // namespace lumetry
