/*
 * Checks how a mountinfo list becomes a table that answers three questions: whether a path is a
 * mount point, whether a mount id is listed, and which mount lies at or below a folder. Most tests
 * hand text straight to the parser, which returns a table even when some lines are malformed.
 * Reading from a path goes further and yields no table when the file is missing or its list has no
 * mount at "/".
 */
#include "probe/disk/MountTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

TEST(MountTable, MountPointsAreTheFifthFieldWithEscapesUndone)
{
    // The doubled backslashes put a literal \040 and \134 in the text: octal for a space and a
    // backslash.
    const auto table =
        MountTable::parse("22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                          "40 22 0:35 /@home /home rw,relatime shared:20 - btrfs /dev/sda2 rw,subvol=/@home\n"
                          "41 22 8:17 / /media/me/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
                          "42 22 8:18 / /mnt/back\\134slash rw - vfat /dev/sdb2 rw\n"
                          "43 22 0:50 / relative rw - tmpfs none rw\n"
                          "short line\n"
                          "\n"
                          "44 22 0:51 / /last/without/newline rw - tmpfs none rw");
    for (const char* point : {"/", "/home", "/media/me/USB Stick", "/mnt/back\\slash", "/last/without/newline"}) {
        EXPECT_TRUE(table.isMountPoint(point)) << point;
    }
    // Near misses: the fourth field instead of the fifth, a name still escaped, a relative mount
    // point, a folder above a mount, one inside a mount, and the empty path.
    for (const char* other : {"/@home", "/media/me/USB\\040Stick", "relative", "/media", "/home/me", ""}) {
        EXPECT_FALSE(table.isMountPoint(other)) << other;
    }
    EXPECT_FALSE(MountTable::read("/nonexistent/mountinfo").has_value());
}

// Each mount by its id, the first field, as statx and name_to_handle_at give it.
TEST(MountTable, ListsEachMountByItsId)
{
    // 4294967297 is 2^32 + 1, so an id cut to 32 bits would turn up as 1.
    const auto table = MountTable::parse("22 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                         "4294967297 22 0:50 / /big\\040id rw - tmpfs none rw\n"
                                         "x 22 0:51 / /no-id rw - tmpfs none rw\n"
                                         "45 22 0:52 / relative rw - tmpfs none rw\n");
    EXPECT_TRUE(table.lists(22));
    EXPECT_TRUE(table.lists(4294967297));
    EXPECT_TRUE(table.isMountPoint("/no-id"));
    // 0 would show the id "x" read as a number, 45 belongs to the dropped relative line, and 50 is
    // only a device's minor number.
    for (const std::uint64_t other : std::initializer_list<std::uint64_t>{0, 1, 45, 50})
        EXPECT_FALSE(table.lists(other)) << other;
}

// Every process has a mount at "/": a list without one is a piece of a list
// or none at all, and reads as unreadable.
TEST(MountTable, AListWithoutTheRootsMountIsUnreadable)
{
    const testing::TempTree t;
    struct Case {
        const char* what;
        std::string text;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"no /", "40 22 0:35 / /home rw - ext4 /dev/sda2 rw\n41 22 0:36 /@ /srv rw - btrfs /dev/sda3 rw\n", false},
        {"/ only", "22 1 254:0 / / rw - ext4 /dev/vda rw\n", true},
        {"/ last, no line break", "40 22 0:35 / /home rw - ext4 /dev/sda2 rw\n22 1 254:0 / / rw - ext4 /dev/vda rw",
         true},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read; opening it again truncates the previous case.
        std::ofstream(t.path("mountinfo")) << c.text;
        const auto table = MountTable::read(t.path("mountinfo"));
        EXPECT_EQ(table.has_value(), c.readable) << c.what;
        if (table) {
            EXPECT_TRUE(table->lists(22) && table->isMountPoint("/")) << c.what;
        }
    }
}

// Whole components only: "/a/bc" is not inside "/a/b". The kernel's escapes
// are undone before comparing, so a name with a space is found.
TEST(MountTable, FindsAMountAtOrBelowAFolderByComponents)
{
    const auto table = MountTable::parse("22 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                         "41 22 254:0 /orig /home/me/old/a\\040b/usb rw - ext4 /dev/vda rw\n"
                                         "42 22 0:50 / /home/me/oldish rw - tmpfs none rw\n"
                                         "43 22 0:51 / /home/me/x/deep/er rw - tmpfs none rw\n"
                                         "44 22 0:52 / /home/me/x/deep/a rw - tmpfs none rw\n");
    struct Case {
        std::string folder;
        std::optional<std::string> found;
    };
    // "/home/me/x" has two mounts below it, and the expected one sorts first although it is listed
    // last. "/home/me/x/deep/e" is only a textual prefix of "/home/me/x/deep/er", and a mount
    // above the folder, such as "/", doesn't count.
    const std::vector<Case> cases = {
        {"/home/me/old", "/home/me/old/a b/usb"},
        {"/home/me/old/", "/home/me/old/a b/usb"},
        {"/home/me/old/a b/usb", "/home/me/old/a b/usb"},
        {"/home/me/old/a b/usb/inner", std::nullopt},
        {"/home/me/ol", std::nullopt},
        {"/home/me/oldish", "/home/me/oldish"},
        {"/home/me/x", "/home/me/x/deep/a"},
        {"/home/me/x/deep/e", std::nullopt},
        {"/srv", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(table.mountAtOrBelow(c.folder), c.found) << c.folder;
}

}  // namespace
}  // namespace lumetry
