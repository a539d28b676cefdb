#include "probe/disk/ProtectedPlaces.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/PathParts.h"
#include "core/storage/RemovalRules.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// The homes of a home folder at their usual spots, or the state home at `state`.
RemovalRules::Homes usualHomes(const std::string& home, const std::string& state = {})
{
    return {.data = home + "/.local/share",
            .config = home + "/.config",
            .state = state.empty() ? home + "/.local/state" : state};
}

// What the judge makes of `path`: the spelling the rules get, and their refusal.
std::string judged(const ProtectedPlaces::Judge& judge, const std::string& path)
{
    const std::optional<std::string> spelled = judge.spelling(path);
    if (!spelled) return "can't be told";
    const auto refusal = judge.rules.verdict(*spelled);
    return *spelled + (refusal ? " (" + refusal->reason + ")" : " (allowed)") +
           (judge.rules.inHomeInUse(*spelled) ? " in a home" : "");
}

// The state home is deleted behind the judge's back and another folder is
// made with its freed inode number, as ext4 hands it out at once: that
// folder is not the state home, nor is what it holds the state home's.
TEST(ProtectedPlaces, AFolderGivenTheInodeNumberOfADeletedPlaceIsNotThatPlace)
{
    TempTree t;
    const std::string home = t.path("home");
    t.dir("home/.local/state");
    t.dir("home/.cache");
    const ProtectedPlaces::Judge judge = ProtectedPlaces::judge(home, {}, usualHomes(home));
    const std::string shared(RemovalRules::sharedReason);
    ASSERT_EQ(judged(judge, home + "/.local/state"), home + "/.local/state (" + shared + ") in a home");

    struct stat place {};
    ASSERT_EQ(::lstat((home + "/.local/state").c_str(), &place), 0);
    ASSERT_EQ(::rmdir((home + "/.local/state").c_str()), 0);
    bool sameNumber = false;
    for (int attempt = 0; attempt < 64 && !sameNumber; ++attempt) {
        if (attempt > 0) ASSERT_EQ(::rmdir((home + "/junk").c_str()), 0);
        ASSERT_EQ(::mkdir((home + "/junk").c_str(), 0755), 0);
        struct stat made {};
        ASSERT_EQ(::lstat((home + "/junk").c_str(), &made), 0);
        sameNumber = made.st_ino == place.st_ino && made.st_dev == place.st_dev;
    }
    if (!sameNumber) GTEST_SKIP() << "the file system never gave the freed inode number again";
    t.file("home/junk/x", 10);

    EXPECT_EQ(judged(judge, home + "/junk"), home + "/junk (allowed)");
    EXPECT_EQ(judged(judge, home + "/junk/x"), home + "/junk/x (allowed)");
    // Made again, it is the state home again.
    t.dir("home/.local/state");
    EXPECT_EQ(judged(judge, home + "/.local/state"), home + "/.local/state (" + shared + ") in a home");
}

// A state home that doesn't exist when the judge is made, made later and
// then reached by another name, through a bind mount of the folder above it
// or of itself: it is the state home once it exists.
TEST(ProtectedPlaces, APlaceMadeAfterTheJudgeIsKnownByEveryNameOnceItExists)
{
    struct Row {
        const char* what;
        std::string state;                          // below the home
        std::vector<std::string> folders;           // made before the judge, below the home
        std::pair<std::string, std::string> bound;  // bound before the judge, if any
        std::pair<std::string, std::string> after;  // bound once the state home is made, if any
        std::string asked;                          // below the home
        // The folder `asked` lies in is the state home's folder by another
        // name: what is inside it is judged under that folder's spelling.
        bool inSameFolder;
    };
    const Row rows[] = {
        {"the folder above it bound elsewhere before",
         "var/state",
         {"var", "bvar"},
         {"var", "bvar"},
         {},
         "bvar/state",
         true},
        {"itself bound into the cache once made", "st", {".cache/bst"}, {}, {"st", ".cache/bst"}, ".cache/bst", false},
        {"the folder above it made and bound into the cache later",
         "late/state",
         {".cache/blate"},
         {},
         {"late", ".cache/blate"},
         ".cache/blate/state",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempTree t;
        const std::string home = t.dir("home");
        for (const std::string& folder : row.folders) t.dir("home/" + folder);
        const std::string state = home + "/" + row.state;
        const std::string expected = state + " (" + std::string(RemovalRules::sharedReason) + ") in a home";
        const int ran = testing::withBindMounts({}, [&] {
            const auto bind = [&](const std::pair<std::string, std::string>& b) {
                return b.first.empty() || ::mount((home + "/" + b.first).c_str(), (home + "/" + b.second).c_str(),
                                                  nullptr, MS_BIND, nullptr) == 0;
            };
            if (!bind(row.bound)) return 255;
            const ProtectedPlaces::Judge judge = ProtectedPlaces::judge(home, {}, usualHomes(home, state));
            std::filesystem::create_directories(state);
            if (!bind(row.after)) return 255;
            int faults = 0;
            const auto expect = [&](const std::string& asked, const std::string& as) {
                const std::string seen = judged(judge, home + "/" + asked);
                if (seen == as) return;
                ADD_FAILURE() << asked << " is judged as " << seen;
                ++faults;
            };
            expect(row.asked, expected);
            if (row.inSameFolder)
                expect(std::string(PathParts::parent(row.asked)), std::string(PathParts::parent(state)) + " (allowed)");
            return faults == 0 ? 0 : 1;
        });
        if (ran == -1) GTEST_SKIP() << "bind mounts are not allowed here";
        EXPECT_EQ(ran, 0);
    }
}

}  // namespace
}  // namespace lumetry
