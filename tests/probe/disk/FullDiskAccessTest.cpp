#include "probe/disk/FullDiskAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "probe/disk/ScanRoot.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using State = FullDiskAccess::State;

TEST(FullDiskAccess, ProbeAnswers)
{
    {
        testing::TempTree t;
        EXPECT_EQ(FullDiskAccess::probe(t.root()), State::unknown);
        t.dir("Library/Mail");  // empty but readable
        EXPECT_EQ(FullDiskAccess::probe(t.root()), State::granted);
    }
    testing::TempTree t;
    t.dir("Library/Mail");
    t.dir("Library/Safari");
    ::chmod(t.path("Library/Mail").c_str(), 0);
    ::chmod(t.path("Library/Safari").c_str(), 0);
    const int asUser = testing::asNobody([&] { return static_cast<int>(FullDiskAccess::probe(t.root())); });
    ASSERT_NE(asUser, -1);
    EXPECT_EQ(asUser, static_cast<int>(State::denied));
    ::chmod(t.path("Library/Safari").c_str(), 0755);
    const int oneReadable = testing::asNobody([&] { return static_cast<int>(FullDiskAccess::probe(t.root())); });
    EXPECT_EQ(oneReadable, static_cast<int>(State::granted));
}

TEST(FullDiskAccess, RawValuesRoundTripExactly)
{
    for (State s : allCases<State>) EXPECT_EQ(fromRaw<State>(rawValue(s)), s);
    EXPECT_EQ(fromRaw<State>("Granted"), std::nullopt);
    EXPECT_EQ(rawValue(State::granted), "granted");
}

TEST(ScanRoot, ForAccess)
{
    EXPECT_EQ(ScanRoot::forAccess(State::unknown, "/home/me"), (ScanRoot{"/home/me", std::nullopt}));
    EXPECT_EQ(ScanRoot::forAccess(State::denied, "/home/me"), (ScanRoot{"/home/me", std::nullopt}));
    EXPECT_EQ(ScanRoot::forAccess(State::granted, "/home/me"), (ScanRoot{"/", std::nullopt}));
    EXPECT_EQ(ScanRoot::forAccess(State::granted, "/Users/me", ScanRoot::macWholeDisk),
              (ScanRoot{"/System/Volumes/Data", "/System/Volumes/Data"}));
}

}  // namespace
}  // namespace lumetry
