/*
 * Checks what is derived from a list of processes: the names that count as running, the desktop
 * IDs, and the paths held open with the process that holds each. The first two come from the
 * samples alone, built by hand here. The open paths are read from a proc folder passed in, so a
 * temporary tree with made-up links and maps takes the place of the real one.
 */
#include "probe/disk/RunningSetReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

// Leaves the entry and the other claimants unset; tests that need them fill them in afterwards by
// index.
ProcessSample process(std::int32_t pid, std::string name, std::vector<std::string> args)
{
    ProcessSample p;
    p.pid = pid;
    p.name = std::move(name);
    p.arguments = std::move(args);
    return p;
}

TEST(RunningSetReader, InterpretersAlsoNameTheScriptTheyRun)
{
    const auto names = RunningSetReader::processNames({
        process(1, "node", {"node", "/usr/lib/node_modules/npm/bin/npm-cli.js", "install"}),
        process(2, "node", {"/usr/bin/node", "--max-old-space-size=4096", "/usr/bin/npx", "tsc"}),
        process(3, "python3.12", {"python3", "/usr/bin/pip", "install", "x"}),
        process(4, "python3", {"python3", "-m", "pip", "download"}),
        process(5, "Firefox", {"/usr/lib/firefox/firefox"}),
        process(6, "bash", {"bash"}),
        process(7, "cargo", {"cargo", "/tmp/not-a-script"}),
        // An option's value is no script; code given inline runs none.
        process(8, "python3", {"python3", "-W", "ignore", "/usr/bin/tool-a"}),
        process(9, "python3", {"python3", "-X", "dev", "/usr/bin/tool-b"}),
        process(10, "python3", {"python3", "-c", "import x", "/usr/bin/tool-c"}),
        process(11, "sh", {"sh", "-e", "/usr/bin/tool-d"}),
    });
    // Names are lower-cased and cut to the last piece of the path. Process 2 gives "npx" because
    // the option before it is passed over, and process 4 gives "pip" from the module after -m.
    // "tool-c" is absent because -c takes inline code, and "not-a-script" because cargo is no
    // interpreter.
    const std::set<std::string> expected = {"node", "npm-cli.js", "npx",    "python3.12", "pip", "python3", "firefox",
                                            "bash", "cargo",      "tool-a", "tool-b",     "sh",  "tool-d"};
    EXPECT_EQ(names, expected);
}

// The apps running are those the processes' entries name, as the Monitor
// shows them, and every other entry that claims a process as well, where
// entries tie and none names it: their ids and display names, lower-cased.
TEST(RunningSetReader, AppsAreThoseTheProcessesEntriesNameOrClaim)
{
    const AppEntry notes{.id = "org.example.Notes", .path = "/x/org.example.Notes.desktop", .name = "Lumbar Notes"};
    const AppEntry twinA{.id = "org.example.TwinA", .path = "/x/a.desktop", .name = "Twin A"};
    const AppEntry twinB{.id = "org.example.TwinB", .path = "/x/b.desktop", .name = "Twin B"};
    // The four cover the cases in turn: an entry alone, an entry with a further claimant, neither,
    // and two claimants without an entry.
    std::vector<ProcessSample> processes = {process(10, "notes", {}), process(11, "notes-helper", {}),
                                            process(12, "loner", {}), process(13, "twin", {})};
    processes[0].entry = notes;
    processes[1].entry = notes;
    processes[1].otherClaimants = {twinA};
    processes[3].otherClaimants = {twinA, twinB};
    // Notes is the entry of two processes and Twin A is claimed by two, yet each ID comes out
    // once. The process "loner" adds no ID, though its own name still counts among the process
    // names below.
    EXPECT_EQ(RunningSetReader::desktopIDs(processes),
              (std::set<std::string>{"org.example.notes", "org.example.twina", "org.example.twinb"}));
    EXPECT_EQ(RunningSetReader::processNames(processes),
              (std::set<std::string>{"notes", "notes-helper", "loner", "twin", "lumbar notes", "twin a", "twin b"}));
}

TEST(RunningSetReader, OpenPathsFromDescriptorsWorkingFolderAndMaps)
{
    // The links need no real targets, as it is the text of each link that matters. The socket and
    // the anon_inode are no paths and are dropped, while " (deleted)" is cut from the cache
    // entry's path.
    testing::TempTree t;
    t.dir("proc/20/fd");
    t.link("proc/20/cwd", "/home/me/.cache/tool/work dir");
    t.link("proc/20/fd/0", "/dev/pts/0");
    t.link("proc/20/fd/3", "socket:[4711]");
    t.link("proc/20/fd/4", "/home/me/.cache/mozilla/cache2/entries/A1 (deleted)");
    t.link("proc/20/fd/5", "anon_inode:[eventfd]");
    // The path in a maps line follows a varying run of spaces and may hold a space itself, as "a
    // b.cache-9" does. The line without a path and the one for [stack] must add nothing.
    std::ofstream(t.path("proc/20/maps"))
        << "55d0c000-55d0d000 r--p 00000000 08:01 1234                       /usr/bin/firefox\n"
           "7f00a000-7f00b000 r--s 00000000 08:01 99     /home/me/.cache/fontconfig/a b.cache-9\n"
           "7f00c000-7f00d000 rw-p 00000000 00:00 0 \n"
           "7ffd1000-7ffd2000 rw-p 00000000 00:00 0                          [stack]\n";
    t.dir("proc/21/fd");  // has exited by the time it is read: no maps, no links
    const std::vector<ProcessSample> processes = {process(20, "firefox", {}), process(21, "gone", {}),
                                                  process(22, "never-there", {})};

    // The tree was made by this user, so its folders carry the effective user ID passed here. With
    // that ID plus one, no process matches and the result is empty.
    const auto held = RunningSetReader::openPaths(processes, t.path("proc"), ::geteuid());
    const std::map<std::string, std::string> expected = {
        {"/dev/pts/0", "firefox"},
        {"/home/me/.cache/tool/work dir", "firefox"},
        {"/home/me/.cache/mozilla/cache2/entries/A1", "firefox"},
        {"/usr/bin/firefox", "firefox"},
        {"/home/me/.cache/fontconfig/a b.cache-9", "firefox"},
    };
    EXPECT_EQ(held, expected);
    // Another user's processes are not this user's business.
    EXPECT_TRUE(RunningSetReader::openPaths(processes, t.path("proc"), ::geteuid() + 1).empty());
    EXPECT_EQ(RunningSetReader::read(processes, t.path("proc"), ::geteuid()).openPaths, expected);
}

}  // namespace
}  // namespace lumetry
