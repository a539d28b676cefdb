/*
 * Checks how the right to read the whole disk is decided and which folder a scan then starts from.
 * The decision is tested twice: on a user id and status text given as plain values, then on the
 * running process, unprivileged and, where the tests run as root, as root too. The state it yields
 * must keep its stored spelling, and it picks the scan's root.
 */
#include "probe/disk/FullDiskAccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "probe/disk/DirectoryListing.h"
#include "probe/disk/ScanRoot.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using State = FullDiskAccess::State;

TEST(FullDiskAccess, OnlyRootOrTheReadSearchCapabilityGrantsIt)
{
    // Stops right after the CapEff label, so a row adds just its own effective mask.
    const std::string caps = "Name:\tlumetry\nCapInh:\t0000000000000004\nCapPrm:\t0000000000000004\nCapEff:\t";
    struct Case {
        unsigned uid;
        std::string status;
        bool granted;
    };
    // Masks are hexadecimal: 4 is bit 2 alone, and 1ffffffffff sets bits 0 to 40, so bit 2 is
    // among them. 4x starts with the right digit but isn't a number, so it grants nothing.
    const Case cases[] = {
        {0, "", true},
        {0, caps + "0000000000000000\n", true},
        {1000, caps + "0000000000000000\n", false},  // only held, not in effect
        {1000, caps + "0000000000000004\n", true},   // CAP_DAC_READ_SEARCH
        {1000, caps + "000001ffffffffff\n", true},
        {1000, caps + "zz\n", false},
        {1000, caps + "4x\n", false},
        {1000, "Name:\tlumetry\n", false},
        {1000, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullDiskAccess::mayReadEverything(c.uid, c.status), c.granted) << c.uid << " " << c.status;
    }
}

TEST(FullDiskAccess, FoldersInTheHomeGrantNothing)
{
    // Mail, browser and message folders copied from another machine, all readable.
    testing::TempTree t;
    for (const char* folder : {"Library/Mail", "Library/Safari", "Library/Messages"}) {
        t.file(std::string(folder) + "/a", 1);
    }
    // Proves the folder can be listed, so the denial below isn't due to an unreadable one.
    const int listable = testing::asNobody([&] { return DirectoryListing::list(t.path("Library/Mail")).hasEntries(); });
    ASSERT_EQ(listable, 1);
    const int asUser = testing::asNobody([&] { return static_cast<int>(FullDiskAccess::state(t.root())); });
    EXPECT_EQ(asUser, static_cast<int>(State::denied));
    if (::geteuid() == 0) {
        EXPECT_EQ(FullDiskAccess::state(t.root()), State::granted);
    }
}

TEST(FullDiskAccess, RawValuesRoundTripExactly)
{
    for (State s : allCases<State>) EXPECT_EQ(fromRaw<State>(rawValue(s)), s);
    // Matching is case-sensitive.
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
