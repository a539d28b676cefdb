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
#include "tests/probe/disk/MadeAgain.h"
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

// A home folder whose state home the judge learnt when it was made.
class StatePlace {
public:
    StatePlace() : home_(madeBeforeTheJudge(t_)) { ::lstat(state().c_str(), &learnt_); }
    const std::string& home() const { return home_; }
    std::string state() const { return home_ + "/.local/state"; }
    // The state home's device and inode, as the judge learnt it.
    bool isLearnt(const std::string& path) const
    {
        struct stat now {};
        return ::lstat(path.c_str(), &now) == 0 && now.st_dev == learnt_.st_dev && now.st_ino == learnt_.st_ino;
    }
    // The folder `junk` with the state home's device and inode is not the
    // state home, nor is what it holds the state home's; the state home made
    // again is the state home again.
    void expectNotTheStateHome() const
    {
        const std::string junk = home_ + "/junk";
        t_.file("home/junk/x", 10);
        EXPECT_EQ(judged(judge_, junk), junk + " (allowed)");
        EXPECT_EQ(judged(judge_, junk + "/x"), junk + "/x (allowed)");
        t_.dir("home/.local/state");
        EXPECT_EQ(judged(judge_, state()), state() + " (" + std::string(RemovalRules::sharedReason) + ") in a home");
    }

private:
    static std::string madeBeforeTheJudge(const TempTree& t)
    {
        t.dir("home/.local/state");
        return t.path("home");
    }

    TempTree t_;
    std::string home_;
    struct stat learnt_ {};
    ProtectedPlaces::Judge judge_ = ProtectedPlaces::judge(home_, {}, usualHomes(home_));
};

// The state home moved away behind the judge's back keeps its device and
// inode, but its spelling no longer leads to it.
TEST(ProtectedPlaces, APlaceMovedAwayIsNotThatPlaceAnyMore)
{
    const StatePlace place;
    ASSERT_EQ(::rename(place.state().c_str(), (place.home() + "/junk").c_str()), 0);
    ASSERT_TRUE(place.isLearnt(place.home() + "/junk"));
    place.expectNotTheStateHome();
}

// The state home deleted behind the judge's back, and another folder made
// with its freed inode number, as ext4 hands it out at once.
TEST(ProtectedPlaces, AFolderGivenTheInodeNumberOfADeletedPlaceIsNotThatPlace)
{
    const StatePlace place;
    const std::string junk = place.home() + "/junk";
    struct stat learnt {};
    ASSERT_EQ(::lstat(place.state().c_str(), &learnt), 0);
    ASSERT_EQ(::rmdir(place.state().c_str()), 0);
    if (!testing::madeAgainWithInode(junk, learnt.st_ino, true) || !place.isLearnt(junk))
        GTEST_SKIP() << "the file system never gave the freed inode number again";
    place.expectNotTheStateHome();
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
