/*
 * Runs FreedesktopTrash and OpenedItem against real files in temporary trees, checking both the
 * returned path or failure text and what is left on disk. Many moves go through one helper that
 * opens the item, moves it and folds either outcome into a string, so a test compares a single
 * value. Cases that need another file system or a bind mount run in a callback, which answers 0
 * when its checks hold and another number when they don't. An answer of -1 means that mounting
 * isn't permitted, and skips the test.
 */
#include "probe/disk/FreedesktopTrash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/PathParts.h"
#include "tests/probe/disk/MadeAgain.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::TempTree;

// A file that can't be opened reads as an empty string, so a missing info file shows up as a
// failed comparison and not as an error of its own.
std::string read(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the item's new path in the Trash, "open failed", or "failed: " and the failure's message.
// It makes no assertion itself, so the mount callbacks, which report by number, can use it too.
std::string moveOrFail(const FreedesktopTrash& trash, const std::string& path)
{
    int error = 0;
    auto item = OpenedItem::open(path, error);
    if (!item) return "open failed";
    auto result = trash.move(*item, path);
    if (auto* failure = std::get_if<FreedesktopTrash::Failure>(&result)) return "failed: " + failure->message;
    return std::get<std::string>(result);
}

TEST(FreedesktopTrash, MovesIntoFilesWithMatchingInfo)
{
    TempTree t;
    const auto data = t.dir("data");
    t.file("home/Downloads/old folder/file.bin", 4096);
    const FreedesktopTrash trash(data, ::getuid());
    const auto moved = moveOrFail(trash, t.path("home/Downloads/old folder"));
    EXPECT_EQ(moved, data + "/Trash/files/old folder");
    EXPECT_TRUE(testing::exists(moved + "/file.bin"));
    EXPECT_FALSE(testing::exists(t.path("home/Downloads/old folder")));
    const auto info = read(data + "/Trash/info/old folder.trashinfo");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. The text stops at "DeletionDate=" because the time after it differs from run to run.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + FreedesktopTrash::encodePath(t.path("home/Downloads/old folder")) +
                             "\nDeletionDate=",
                         0),
              0u)
        << info;
    // The expected text above is built with encodePath itself, so it would agree with a wrong
    // encoding as well. This looks for the encoded space literally.
    EXPECT_NE(info.find("%20folder"), std::string::npos);
    EXPECT_TRUE(FreedesktopTrash::isTrashedItem(moved));
    EXPECT_FALSE(FreedesktopTrash::isTrashedItem(moved + "/"));  // exactly files/NAME
    EXPECT_FALSE(FreedesktopTrash::isTrashedItem(data + "/Trash/files/"));

    // A second item of the same name takes the next free name; nothing is replaced.
    t.file("home/Downloads/old folder/other.bin", 10);
    const auto second = moveOrFail(trash, t.path("home/Downloads/old folder"));
    // The number goes after the whole name, and the info file takes the same stem: "old folder.2"
    // pairs with "old folder.2.trashinfo".
    EXPECT_EQ(second, data + "/Trash/files/old folder.2");
    EXPECT_TRUE(testing::exists(data + "/Trash/info/old folder.2.trashinfo"));
    EXPECT_TRUE(testing::exists(moved + "/file.bin"));

    // Given only the path in files/, erase removes the matching info file too. The second item,
    // "old folder.2", plays no part in this.
    EXPECT_TRUE(FreedesktopTrash::erase(moved));
    EXPECT_FALSE(testing::exists(moved));
    EXPECT_FALSE(testing::exists(data + "/Trash/info/old folder.trashinfo"));
}

// A stray in files/ without its info file is never replaced: the move takes
// the next free name, and the stray stays as it was.
TEST(FreedesktopTrash, AStrayWithoutItsInfoIsNeverReplaced)
{
    TempTree t;
    const auto data = t.dir("data");
    t.file("data/Trash/files/report.txt", 10, 's');
    t.dir("data/Trash/info");
    t.file("home/Downloads/report.txt", 20, 'r');
    const FreedesktopTrash trash(data, ::getuid());
    // Only files/ holds the name; info/ is empty. A free info name is therefore not enough to take
    // "report.txt", and the number follows the extension: "report.txt.2".
    EXPECT_EQ(moveOrFail(trash, t.path("home/Downloads/report.txt")), data + "/Trash/files/report.txt.2");
    // The two files differ in both length and letter, so these reads show which content ended up
    // under which name.
    EXPECT_EQ(read(data + "/Trash/files/report.txt"), std::string(10, 's'));
    EXPECT_EQ(read(data + "/Trash/files/report.txt.2"), std::string(20, 'r'));
    // An info file left at the plain name would pair the stray with a record of where another file
    // came from.
    EXPECT_FALSE(testing::exists(data + "/Trash/info/report.txt.trashinfo"));
}

// An item that may not stay in the Trash goes back only while its name holds
// nothing: a file made there meanwhile stays, the item stays in the Trash
// with its info, and the failure says so.
TEST(FreedesktopTrash, AnItemThatMayNotStayNeverGoesBackOverAFileMadeAtItsName)
{
    TempTree t;
    const auto data = t.dir("data");
    t.file("home/notes.txt", 20, 'n');
    const std::string original = t.path("home/notes.txt");
    const FreedesktopTrash trash(data, ::getuid());
    int error = 0;
    auto item = OpenedItem::open(original, error);
    ASSERT_TRUE(item) << error;
    // The callback is asked once the item has left its old name, and a returned text means that it
    // may not stay in the Trash. Making the new file inside the callback puts it in the gap
    // between the move and the attempt to put the item back.
    const auto result = trash.move(*item, original, [&](const std::string&) -> std::optional<std::string> {
        t.file("home/notes.txt", 5, 'm');
        return "It holds a mount";
    });
    const auto* failure = std::get_if<FreedesktopTrash::Failure>(&result);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->putBack);
    // The message joins the callback's own reason to the system's text for why the way back
    // failed, here that of EEXIST.
    EXPECT_EQ(failure->message, "It holds a mount, and Lumetry couldn't put it back: File exists");
    // Five letters m are the newcomer and twenty letters n the moved item, so a swap or an
    // overwrite in either place would show.
    EXPECT_EQ(read(original), std::string(5, 'm'));
    EXPECT_EQ(read(data + "/Trash/files/notes.txt"), std::string(20, 'n'));
    EXPECT_TRUE(FreedesktopTrash::isTrashedItem(data + "/Trash/files/notes.txt"));
}

TEST(FreedesktopTrash, EncodesPathsAsUrls)
{
    // Slashes stay as they are and a space becomes %20. The letter ä is two bytes in UTF-8, C3 and
    // A4, each encoded by itself, and the percent sign becomes %25 so that it can't be read as the
    // start of an escape.
    EXPECT_EQ(FreedesktopTrash::encodePath("/home/me/a b/ä%"), "/home/me/a%20b/%C3%A4%25");
}

TEST(FreedesktopTrash, EraseTouchesOnlyRecognisedTrashItems)
{
    TempTree t;
    t.file("home/files/x", 10);
    t.file("Trash/files/y", 10);  // no .trashinfo beside it
    // A parent folder called files isn't enough to make something a trashed item.
    EXPECT_FALSE(FreedesktopTrash::isTrashedItem(t.path("home/files/x")));
    EXPECT_FALSE(FreedesktopTrash::erase(t.path("Trash/files/y")));
    EXPECT_TRUE(testing::exists(t.path("Trash/files/y")));
    // An empty or relative path is refused as well; what a relative one names would depend on the
    // working directory.
    EXPECT_FALSE(FreedesktopTrash::erase(""));
    EXPECT_FALSE(FreedesktopTrash::erase("relative/Trash/files/y"));
}

TEST(FreedesktopTrash, ItemOnAnotherMountGoesToThatMountsTrash)
{
    TempTree t;
    // The mount point and the data home are made before the mount, so the data home lies on a
    // different mount from the item.
    const std::string top = t.dir("mnt");
    const FreedesktopTrash trash(t.dir("data"), ::getuid());
    const std::string expectedFolder = top + "/.Trash-" + std::to_string(::getuid());
    // Each failed check sets its own bit, so an answer of 10 means that the checks for 2 and 8
    // failed. The check for 1 returns at once, because the later ones need a valid path in the
    // mount's trash.
    const int answer = testing::withMounts({top}, [&] {
        int failures = 0;
        // Made inside the callback so that it lands on the mounted file system. Made earlier, it
        // would be hidden beneath the mount.
        const std::string folder = t.dir("mnt/sub/item");
        const auto moved = moveOrFail(trash, folder);
        if (moved.rfind(expectedFolder + "/files/item", 0) != 0) return 1;
        if (!FreedesktopTrash::isTrashedItem(moved)) failures |= 2;
        // Recorded relative to the mount's top, so it restores wherever the disk is mounted.
        const std::string name = moved.substr(moved.rfind('/') + 1);
        if (read(expectedFolder + "/info/" + name + ".trashinfo")
                .rfind("[Trash Info]\nPath=sub/item\nDeletionDate=", 0) != 0) {
            failures |= 4;
        }
        if (!FreedesktopTrash::erase(moved)) failures |= 8;
        // The mount's trash folder goes with its last item.
        if (testing::exists(expectedFolder)) failures |= 16;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0);
}

TEST(FreedesktopTrash, EraseLeavesAnItemHoldingABindMountWhole)
{
    TempTree t;
    t.file("home/Documents/precious.txt", 10);
    t.file("home/old/a-junk.bin", 10);
    t.dir("home/old/docs");
    const FreedesktopTrash trash(t.dir("data"), ::getuid());
    // The item is moved while it is still plain. The bind mount is laid over its docs folder
    // afterwards, inside the Trash, so it is erase that has to notice it.
    const auto moved = moveOrFail(trash, t.path("home/old"));
    ASSERT_EQ(moved, t.path("data/Trash/files/old"));
    const int answer = testing::withBindMounts({{t.path("home/Documents"), moved + "/docs"}}, [&] {
        int failures = 0;
        if (FreedesktopTrash::erase(moved)) failures |= 1;
        // The item must be whole, not just the mounted part: an erase that deleted as it went
        // could have removed a-junk.bin before it came to the mount.
        if (!testing::exists(moved + "/docs/precious.txt") || !testing::exists(moved + "/a-junk.bin")) failures |= 2;
        if (!testing::exists(t.path("data/Trash/info/old.trashinfo"))) failures |= 4;
        return failures;
    });
    if (answer == -1) GTEST_SKIP() << "no permission to make a private mount namespace here";
    EXPECT_EQ(answer, 0);
    // Looked at again through its real place, since deleting through a bind mount removes the file
    // from the folder it shows.
    EXPECT_TRUE(testing::exists(t.path("home/Documents/precious.txt")));
}

TEST(FreedesktopTrash, LongNamesAreShortenedAndStayUnique)
{
    TempTree t;
    const FreedesktopTrash trash(t.dir("data"), ::getuid());
    // The name fits the usual limit of 255 bytes, but with the 10 bytes of ".trashinfo" it would
    // need 262, so at most 245 can be kept. With ".txt" at the end that leaves 241 for the rest:
    // 240 letters n and one byte, which falls in the middle of the two-byte ä.
    const std::string longName = std::string(240, 'n') + "\xC3\xA4" + std::string(6, 'm') + ".txt";  // 252 bytes
    std::vector<std::string> stored;
    // The second round stores the same long name again, so the shortened name is already taken and
    // has to be made different within the same limit.
    for (int i = 0; i < 2; ++i) {
        t.file("home/" + longName, 10);
        const auto moved = moveOrFail(trash, t.path("home/" + longName));
        ASSERT_EQ(moved.rfind(t.path("data/Trash/files/"), 0), 0u) << moved;
        const std::string name = moved.substr(moved.rfind('/') + 1);
        EXPECT_LE((name + ".trashinfo").size(), 255u);
        EXPECT_TRUE(name.ends_with(".txt")) << name;
        EXPECT_TRUE(FreedesktopTrash::isTrashedItem(moved));
        // Only the stored name is shortened. The info file keeps the full original path, without
        // which the item couldn't get its own name back.
        EXPECT_NE(read(t.path("data/Trash/info/" + name + ".trashinfo"))
                      .find("Path=" + FreedesktopTrash::encodePath(t.path("home/" + longName)) + "\n"),
                  std::string::npos);
        stored.push_back(name);
    }
    EXPECT_NE(stored[0], stored[1]);
}

TEST(FreedesktopTrash, TrashFoldersThatAreNotOursGiveClearReasons)
{
    // Giving a folder to another owner takes root, so in the cases below uid is "0" and the
    // mount's trash folder is ".Trash-0".
    if (::getuid() != 0) GTEST_SKIP() << "needs root to hand folders to another user";
    const std::string uid = std::to_string(::getuid());
    struct Case {
        std::string name;
        std::function<void(const std::string& top)> prepare;
        std::string expected;  // a failure text, or the trash folder the item lands in
    };
    const std::string noTrash = "failed: Lumetry couldn't find a Trash on that disk";
    // Each prepare runs on a freshly mounted, still empty top. The mode given to mkdir is cut down
    // by the umask, so the shared .Trash gets its full 01777, sticky bit included, from the chmod
    // after it.
    const std::vector<Case> cases = {
        {"another user's .Trash-$uid",
         [&](const std::string& top) {
             ::mkdir((top + "/.Trash-" + uid).c_str(), 0700);
             ::chown((top + "/.Trash-" + uid).c_str(), 65534, 65534);
         },
         noTrash},
        {"another user's .Trash/$uid falls back to .Trash-$uid",
         [&](const std::string& top) {
             ::mkdir((top + "/.Trash").c_str(), 01777);
             ::chmod((top + "/.Trash").c_str(), 01777);
             ::mkdir((top + "/.Trash/" + uid).c_str(), 0700);
             ::chown((top + "/.Trash/" + uid).c_str(), 65534, 65534);
         },
         "/.Trash-" + uid + "/files/x"},
        {"a .Trash-$uid that is a link",
         [&](const std::string& top) {
             ::mkdir((top + "/elsewhere").c_str(), 0700);
             ::symlink((top + "/elsewhere").c_str(), (top + "/.Trash-" + uid).c_str());
         },
         noTrash},
    };
    for (const auto& c : cases) {
        TempTree t;
        const std::string top = t.dir("mnt");
        const FreedesktopTrash trash(t.dir("data"), ::getuid());
        const int answer = testing::withMounts({top}, [&] {
            c.prepare(top);
            t.file("mnt/x", 10);
            const auto got = moveOrFail(trash, top + "/x");
            // The top differs from case to case, so the table holds only the part of the path
            // below it. Failure texts are compared as they stand.
            const std::string expected = c.expected.starts_with("failed") ? c.expected : top + c.expected;
            if (got != expected) {
                // The callback hands back only a number, so the path or message it got is printed
                // here to be seen at all.
                std::fprintf(stderr, "%s: got \"%s\"\n", c.name.c_str(), got.c_str());
                return 1;
            }
            return 0;
        });
        if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
        EXPECT_EQ(answer, 0) << c.name;
    }

    // The home trash as a link is not written through either.
    TempTree t;
    // The link leads to a real folder, so writing through it would have worked; the refusal comes
    // from Trash being a link.
    t.dir("other");
    t.dir("data");
    t.link("data/Trash", t.path("other"));
    t.file("home/x", 10);
    EXPECT_EQ(moveOrFail(FreedesktopTrash(t.path("data"), ::getuid()), t.path("home/x")),
              "failed: The Trash folder there is a link or a file, so Lumetry left it alone");
    EXPECT_TRUE(testing::exists(t.path("home/x")));
}

// Every path below `folder`, links not followed.
std::vector<std::string> treeOf(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) paths.push_back(entry.path());
    // The iterator gives entries in no set order, so they are sorted to let two listings of the
    // same tree compare equal. Names alone are compared, not contents.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A link or a file where the Trash, its files/ or its info/ should be: the
// move makes nothing, not even the part that is missing, and says so in
// words that name the Trash; asked before, the trash refuses the item. A part
// not made yet is no matter.
TEST(FreedesktopTrash, ALinkOrAFileInPlaceOfATrashFolderIsRefusedBeforeAnythingIsMade)
{
    const std::string notAFolder = "The Trash folder there is a link or a file, so Lumetry left it alone";
    struct Case {
        std::string name;
        std::vector<std::string> folders;  // in the data home
        std::string inPlace;               // a file there, or a link to a folder
        bool link = false;
    };
    // Each row names the folders made first, then the one place that is wrong. The rows with a
    // missing part matter because a move that made that part before looking at the other would
    // leave a new folder behind.
    const std::vector<Case> cases = {
        {"Trash a file", {}, "Trash"},
        {"Trash a link", {}, "Trash", true},
        {"files/ a file, info/ not made", {"Trash"}, "Trash/files"},
        {"files/ a file beside info/", {"Trash/info"}, "Trash/files"},
        {"files/ a link", {"Trash/info"}, "Trash/files", true},
        {"info/ a file beside files/", {"Trash/files"}, "Trash/info"},
        {"info/ a link, files/ not made", {"Trash"}, "Trash/info", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t;
        t.dir("data");
        for (const std::string& folder : c.folders) t.dir("data/" + folder);
        t.dir("elsewhere");
        if (c.link) {
            t.link("data/" + c.inPlace, t.path("elsewhere"));
        } else {
            t.file("data/" + c.inPlace, 10);
        }
        t.file("home/old/blob", 10);
        // Taken from the root of the whole tree, so it covers the item, the data home and the
        // link's target: a folder made through the link in "elsewhere" would show up too.
        const auto before = treeOf(t.root());
        const FreedesktopTrash trash(t.path("data"), ::getuid());
        int error = 0;
        const auto item = OpenedItem::open(t.path("home/old"), error);
        ASSERT_TRUE(item);
        // The refusal is asked for while the item is still in place and must give the same reason
        // as the move, without the "failed: " prefix.
        EXPECT_EQ(trash.refusal(*item, t.path("home/old")), notAFolder);
        EXPECT_EQ(moveOrFail(trash, t.path("home/old")), "failed: " + notAFolder);
        EXPECT_EQ(treeOf(t.root()), before);
    }

    TempTree t;
    // The counterpart to the rows above: info/ is missing but nothing stands in its place, so
    // there is no refusal and the move succeeds.
    t.dir("data/Trash/files");
    t.file("home/old/blob", 10);
    const FreedesktopTrash trash(t.path("data"), ::getuid());
    int error = 0;
    const auto item = OpenedItem::open(t.path("home/old"), error);
    ASSERT_TRUE(item);
    EXPECT_EQ(trash.refusal(*item, t.path("home/old")), std::nullopt);
    EXPECT_EQ(moveOrFail(trash, t.path("home/old")), t.path("data/Trash/files/old"));
}

// On another mount the same: the mount's own trash folder, or a part of it,
// that is no folder of this user's refuses the item, with nothing made.
TEST(FreedesktopTrash, ALinkOrAFileInPlaceOfAMountsTrashIsRefusedBeforeAnythingIsMade)
{
    const std::string own = ".Trash-" + std::to_string(::getuid());
    // The reasons differ by depth. A file in place of the trash folder leaves the disk with no
    // Trash to use, while a file in place of files/ is a Trash that is there but can't be used.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {own, "Lumetry couldn't find a Trash on that disk"},
        {own + "/files", "The Trash folder there is a link or a file, so Lumetry left it alone"},
    };
    for (const auto& [inPlace, reason] : cases) {
        TempTree t;
        const std::string top = t.dir("mnt");
        const FreedesktopTrash trash(t.dir("data"), ::getuid());
        const int answer = testing::withMounts({top}, [&] {
            // For the row ending in /files this makes the mount's trash folder itself, so that
            // only the part inside it is wrong.
            t.dir("mnt/" + std::string(PathParts::parent(inPlace)));
            t.file("mnt/" + inPlace, 10);
            t.file("mnt/old/blob", 10);
            // Listed after the item and the obstacle are made, so any difference later comes from
            // the refusal or the move.
            const auto before = treeOf(top);
            int error = 0;
            const auto item = OpenedItem::open(top + "/old", error);
            if (!item) return 1;
            int failures = 0;
            if (trash.refusal(*item, top + "/old") != reason) failures |= 2;
            if (moveOrFail(trash, top + "/old") != "failed: " + reason) failures |= 4;
            if (treeOf(top) != before) failures |= 8;
            return failures;
        });
        if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
        EXPECT_EQ(answer, 0) << inPlace;
    }
}

TEST(FreedesktopTrash, ErasesThroughALinkedDataHome)
{
    TempTree t;
    t.dir("real-data");
    t.link("data", t.path("real-data"));
    t.file("home/old/file.bin", 10);
    const FreedesktopTrash trash(t.path("data"), ::getuid());
    const auto moved = moveOrFail(trash, t.path("home/old"));
    // The returned path keeps the data home as it was given, link and all, and erase has to accept
    // it in that form. A link is refused at Trash and below, not at the data home above it.
    EXPECT_EQ(moved, t.path("data/Trash/files/old"));
    EXPECT_TRUE(FreedesktopTrash::erase(moved));
    // Checked through the real folder, so the result doesn't depend on the link still leading
    // there.
    EXPECT_FALSE(testing::exists(t.path("real-data/Trash/files/old")));
    EXPECT_FALSE(testing::exists(t.path("real-data/Trash/info/old.trashinfo")));
    EXPECT_TRUE(testing::exists(t.path("real-data/Trash/files")));  // the home trash stays
}

TEST(OpenedItem, RefusesALinkedParent)
{
    TempTree t;
    t.file("real/inside.bin", 10);
    t.link("alias", t.path("real"));
    int error = 0;
    EXPECT_FALSE(OpenedItem::open(t.path("alias/inside.bin"), error));
    // Linux reports a link met under O_NOFOLLOW as ELOOP, or as ENOTDIR when a directory was asked
    // for as well, so either one counts as the refusal.
    EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << error;
    EXPECT_TRUE(OpenedItem::open(t.path("real/inside.bin"), error));
    EXPECT_FALSE(OpenedItem::open("relative/path", error));
    // This leads to the same file as the path accepted above; it is the ".." in it that is
    // refused.
    EXPECT_FALSE(OpenedItem::open(t.path("real/../real/inside.bin"), error));
}

// While an item is open its inode number stays its own: deleted, the item is
// kept until let go, so no item made after it is given that number, and one
// made at its name is not it. Not held, the number is handed out again at once.
TEST(OpenedItem, KeepsTheInodeNumberOfWhatItOpenedWhileHeld)
{
    std::vector<std::string> notReused;
    for (const bool folder : {true, false}) {
        const char* what = folder ? "a folder" : "a file";
        SCOPED_TRACE(what);
        TempTree t;
        const std::string path = t.path("item");
        const auto make = [&] { folder ? t.dir("item") : t.file("item", 10); };
        make();
        struct stat first {};
        ASSERT_EQ(::lstat(path.c_str(), &first), 0);
        std::filesystem::remove_all(path);
        // A trial with nothing held: the number just freed should come back in a new item. If it
        // doesn't, the later check would pass whether or not holding works, so the kind is noted
        // and an ordinary item is made to go on with.
        if (!testing::madeAgainWithInode(path, first.st_ino, folder)) {
            notReused.push_back(what);
            make();
        }

        int error = 0;
        const auto item = OpenedItem::open(path, error);
        ASSERT_TRUE(item) << error;
        // Only the name goes here. The open item still refers to the inode, which keeps the number
        // from being freed.
        std::filesystem::remove_all(path);
        EXPECT_FALSE(testing::madeAgainWithInode(path, item->status().st_ino, folder));
        if (!testing::exists(path)) make();
        // Something stands at the name again, but with another inode number, so the item must not
        // take it for the one it opened.
        EXPECT_FALSE(item->unchanged());
    }
    // The skip waits until both kinds have run, so a file system that reuses numbers for only one
    // of them still has the other checked and the reason names the kind that showed nothing.
    if (!notReused.empty())
        GTEST_SKIP() << "the file system gave a freed number to no new item here, so holding one shows nothing: "
                     << ::testing::PrintToString(notReused);
}

}  // namespace
}  // namespace lumetry
