#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "probe/SystemReader.h"
#include "probe/disk/CleanerScanner.h"
#include "probe/disk/RunningSetReader.h"
#include "probe/linux/LinuxSystemSource.h"
#include "tests/probe/disk/StartedProcess.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using testing::StartedProcess;

// A home with a cache named after each of some desktop ids and one that no
// app uses, entries in a data folder of their own, and what the quick clean
// makes of one launch: the machine as it reads it, with only the launch's
// processes on it.
class OpenAppsDesktop {
public:
    explicit OpenAppsDesktop(const std::vector<std::string>& cachedIds)
    {
        t.dir("data/applications");
        for (const std::string& id : cachedIds) t.file("home/.cache/" + id + "/blob", 20'000);
        t.file("home/.cache/idle/x", 20'000);
    }

    // An entry whose name is not its id, so that only the id keeps its cache.
    void entry(const std::string& id, const std::string& keys)
    {
        std::ofstream(t.path("data/applications/" + id + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=App of " << id << "\n"
            << keys << "\n";
    }
    std::string entryFile(const std::string& id) { return t.path("data/applications/" + id + ".desktop"); }

    // A python3 script that runs `first`, says it runs and waits for its input to close.
    std::string script(const std::string& rel, const std::string& first = "")
    {
        const std::string path = t.path(rel);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "import os, sys\n" << first << "\nprint('ready', flush=True)\nsys.stdin.read()\n";
        return path;
    }
    // A program of its own that waits for its input to close.
    std::string program(const std::string& rel)
    {
        const std::string path = t.path(rel);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file("/bin/cat", path);
        return path;
    }

    struct Look {
        std::vector<ProcessSample> processes;
        std::vector<std::string> named;    // the ids the processes are named by
        std::vector<std::string> skipped;  // "name: reason"
        std::vector<std::string> offered;  // sorted
    };
    // What the quick clean's plan makes of the machine once `run` runs
    // `program` (see running()).
    Look look(const StartedProcess& run, const std::string& program)
    {
        Look look;
        const RunningSet running = this->running(run, program, look.processes);
        for (const ProcessSample& process : look.processes)
            if (process.entry) look.named.push_back(process.entry->id);
        const auto plan = CleanerScanner{t.path("home"), PathProfile::linuxHome}.plan(running, Date{1'700'000'000});
        for (const auto& group : plan.groups) {
            if (group.group.id != "app-caches") continue;
            for (const auto& skip : group.skipped) look.skipped.push_back(skip.name + ": " + skip.reason);
            for (const auto& item : group.items) look.offered.push_back(item.name);
        }
        std::sort(look.offered.begin(), look.offered.end());
        return look;
    }

    // What runs once `run` runs `program` and said so: a script says it, a
    // copy of cat writes back what it is given. Until then the kernel may
    // have named the program but not given it its command line and
    // environment. The machine as the quick clean reads it, with only the
    // launch's processes on it, whose samples land in `processes`.
    RunningSet running(const StartedProcess& run, const std::string& program, std::vector<ProcessSample>& processes)
    {
        const bool said = program == "/usr/bin/python3" ? run.ready() : run.answers();
        if (!said || run.running(program) <= 0) {
            ADD_FAILURE() << program << " never ran";
            return {};
        }
        const std::string proc = t.dir("proc-" + std::to_string(++looks_));
        for (const pid_t pid : run.tree())
            t.link("proc-" + std::to_string(looks_) + "/" + std::to_string(pid), "/proc/" + std::to_string(pid));
        const auto apps = std::make_shared<InstalledApps>(
            DesktopRoots{.dataDirs = {t.path("data")}, .programDirs = {"/usr/bin", "/bin"}});
        FileSource files;
        SystemReader reader(std::make_unique<LinuxSystemSource>(files, SystemRoots{.proc = proc}, 0, 0, apps),
                            SystemReader::systemClocks());
        processes = reader.read().processes;
        return RunningSetReader::read(processes, proc);
    }

    testing::TempTree t;

private:
    int looks_ = 0;
};

std::vector<std::string> keptOpen(const std::vector<std::string>& ids)
{
    std::vector<std::string> skipped;
    for (const std::string& id : ids) skipped.push_back(id + ": " + id + " is open");
    return skipped;
}

// Entries that claim one running program equally: two that have python3 run
// one script, one of them passing the files it is given, a third whose script
// is a link to it, and two that run one program with the same arguments. No
// one of them names the process, and the cache of each is left alone while it
// runs, as that of one entry alone is, whichever entry a launcher says it
// started it from.
TEST(CleanerScannerOpenApps, EveryEntryThatClaimsARunningProgramEquallyKeepsItsCache)
{
    const std::string a = "org.example.TiedA", b = "org.example.TiedB", link = "org.example.TiedLink",
                      binA = "org.example.TwinA", binB = "org.example.TwinB";
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool binary;               // the program, else python3 running the script
        bool throughLink;          // the script run by its link's path
        std::string launchedFrom;  // the entry GIO_LAUNCHED_DESKTOP_FILE names, if any
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"one entry running the script", {a}, false, false, "", {a}},
        {"one entry passing the files it is given", {b}, false, false, "", {b}},
        {"one entry running the script's link", {link}, false, true, "", {link}},
        {"two entries running the script", {a, b}, false, false, "", {}},
        {"three entries, the script run", {a, b, link}, false, false, "", {}},
        {"three entries, the link run", {a, b, link}, false, true, "", {}},
        {"three entries, launched from one", {a, b, link}, false, false, b, {b}},
        {"one entry running the program", {binA}, true, false, "", {binA}},
        {"two entries running the program alike", {binA, binB}, true, false, "", {}},
        {"two entries running the program alike, launched from one", {binA, binB}, true, false, binA, {binA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAppsDesktop d({a, b, link, binA, binB});
        const std::string script = d.script("bin/tied.py");
        d.t.link("bin/linked.py", script);
        const std::string twin = d.program("bin/twin");
        const std::map<std::string, std::string> execs = {{a, "python3 " + script},
                                                          {b, "python3 " + script + " %U"},
                                                          {link, "python3 " + d.t.path("bin/linked.py")},
                                                          {binA, twin + " -u"},
                                                          {binB, twin + " -u"}};
        for (const std::string& id : c.entries) d.entry(id, "Exec=" + execs.at(id));
        const std::vector<std::string> argv =
            c.binary ? std::vector<std::string>{twin, "-u"}
                     : std::vector<std::string>{"/usr/bin/python3", c.throughLink ? d.t.path("bin/linked.py") : script};
        std::vector<std::string> environment;
        if (!c.launchedFrom.empty()) environment.push_back("GIO_LAUNCHED_DESKTOP_FILE=" + d.entryFile(c.launchedFrom));
        StartedProcess run(argv, environment);

        const auto look = d.look(run, c.binary ? twin : "/usr/bin/python3");
        EXPECT_EQ(look.named, c.named) << "the app the Monitor names";
        std::vector<std::string> kept = c.entries;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(look.skipped, keptOpen(kept));
        std::vector<std::string> offered = {"idle"};
        for (const std::string& id : {a, b, link, binA, binB})
            if (std::find(kept.begin(), kept.end(), id) == kept.end()) offered.push_back(id);
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(look.offered, offered);
    }
}

// An entry that starts its program through a shell, or from its own folder:
// "sh -c" (or bash, dash; with other options, or words for the shell's $0,
// $1, ... after the text) with one plain command, after "exec" or not, alone
// or after "cd DIR &&", and a relative program or script found from Path=.
// While the program runs, the entry names it and its cache is left alone. A
// shell string that reads its parameters or is anything else names nothing,
// nor does a relative program without Path=: their caches are offered as
// before.
TEST(CleanerScannerOpenApps, AnEntryStartingItsProgramThroughAShellOrFromItsFolderKeepsItsCache)
{
    const std::string id = "org.example.Shelled";
    struct Case {
        const char* name;
        std::string keys;  // Exec= and Path=, with @APP@, @GAME@ and @TOP@ for the folders
        std::vector<std::string> argv;
        std::string folder;  // where the launcher starts it
        bool game;           // game.bin runs, else python3
        bool open;
    };
    const Case cases[] = {
        {"sh -c 'python3 SCRIPT'",
         "Exec=sh -c 'python3 @APP@/app.py'",
         {"/bin/sh", "-c", "python3 @APP@/app.py"},
         "",
         false,
         true},
        {"bash -c \"exec python3 SCRIPT\"",
         "Exec=bash -c \"exec python3 @APP@/app.py\"",
         {"/bin/bash", "-c", "exec python3 @APP@/app.py"},
         "",
         false,
         true},
        {"sh -c \"cd DIR && exec ./game.bin\"",
         "Exec=sh -c \"cd @GAME@ && exec ./game.bin\"",
         {"/bin/sh", "-c", "cd @GAME@ && exec ./game.bin"},
         "",
         true,
         true},
        {"dash -c 'cd DIR && python3 SCRIPT', both relative to Path=",
         "Exec=dash -c 'cd app && python3 app.py'\nPath=@TOP@",
         {"/bin/dash", "-c", "cd app && python3 app.py"},
         "@TOP@",
         false,
         true},
        {"./game.bin with Path=", "Exec=./game.bin\nPath=@GAME@", {"./game.bin"}, "@GAME@", true, true},
        {"python3 SCRIPT with Path=",
         "Exec=python3 app.py\nPath=@APP@",
         {"/usr/bin/python3", "app.py"},
         "@APP@",
         false,
         true},
        {"a second command",
         "Exec=sh -c 'python3 @APP@/app.py; true'",
         {"/bin/sh", "-c", "python3 @APP@/app.py; true"},
         "",
         false,
         false},
        {"cd DIR; exec ./game.bin",
         "Exec=sh -c \"cd @GAME@; exec ./game.bin\"",
         {"/bin/sh", "-c", "cd @GAME@; exec ./game.bin"},
         "",
         true,
         false},
        {"bash -lc 'exec python3 SCRIPT'",
         "Exec=bash -lc 'exec python3 @APP@/app.py'",
         {"/bin/bash", "-lc", "exec python3 @APP@/app.py"},
         "",
         false,
         true},
        {"sh -c 'exec python3 SCRIPT' NAME ARGUMENT",
         "Exec=sh -c 'exec python3 @APP@/app.py' app %f",
         {"/bin/sh", "-c", "exec python3 @APP@/app.py", "app", "a.txt"},
         "",
         false,
         true},
        {"a script named by a parameter",
         "Exec=sh -c 'exec python3 \"$0\"' @APP@/app.py",
         {"/bin/sh", "-c", "exec python3 \"$0\"", "@APP@/app.py"},
         "",
         false,
         false},
        {"a script named by the first argument",
         "Exec=sh -c 'exec python3 \"$1\"' app @APP@/app.py",
         {"/bin/sh", "-c", "exec python3 \"$1\"", "app", "@APP@/app.py"},
         "",
         false,
         false},
        {"./game.bin without Path=", "Exec=./game.bin", {"./game.bin"}, "@GAME@", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAppsDesktop d({id});
        d.script("top/app/app.py");
        const std::string game = d.program("game/game.bin");
        const auto placed = [&](std::string text) {
            for (const auto& [name, rel] : {std::pair{"@APP@", "top/app"}, {"@GAME@", "game"}, {"@TOP@", "top"}})
                for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
                    text.replace(at, std::string_view(name).size(), d.t.path(rel));
            return text;
        };
        d.entry(id, placed(c.keys));
        std::vector<std::string> argv;
        for (const std::string& word : c.argv) argv.push_back(placed(word));
        StartedProcess run(argv, {}, placed(c.folder));

        const auto look = d.look(run, c.game ? game : "/usr/bin/python3");
        EXPECT_EQ(look.named, c.open ? std::vector<std::string>{id} : std::vector<std::string>{});
        EXPECT_EQ(look.skipped, c.open ? keptOpen({id}) : std::vector<std::string>{});
        const std::vector<std::string> offered =
            c.open ? std::vector<std::string>{"idle"} : std::vector<std::string>{"idle", id};
        EXPECT_EQ(look.offered, offered);
    }
}

// A script an entry runs by a relative name, from its Path= or after
// "cd DIR &&", that moves to another folder once it runs: while it runs, the
// cache of every entry running a script of that name is left alone, though
// none names it unless its launcher says so. One that stays where it started
// is the script found there: its entry's app, or no entry's where none runs
// that file, however many run a script of that name from other folders.
TEST(CleanerScannerOpenApps, AScriptRunByARelativeNameKeepsTheCachesOfTheEntriesThatMayHaveStartedIt)
{
    const std::string byPath = "org.example.MoverPath", byCd = "org.example.MoverCd",
                      byOther = "org.example.MoverOther";
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::string from;          // the folder it starts in: "mover", or "own", which no entry starts in
        bool shell;                // started as the cd entry runs it, else from the folder
        bool moves;                // the script goes to "/" first
        std::string launchedFrom;  // the entry GIO_LAUNCHED_DESKTOP_FILE names, if any
        std::vector<std::string> named;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"python3 ./mover.py with Path=", {byPath}, "mover", false, true, "", {}, {byPath}},
        {"sh -c 'cd DIR && exec python3 ./mover.py'", {byCd}, "mover", true, true, "", {}, {byCd}},
        {"both entries", {byPath, byCd}, "mover", false, true, "", {}, {byCd, byPath}},
        {"both entries, launched from one", {byPath, byCd}, "mover", true, true, byPath, {byPath}, {byCd, byPath}},
        {"staying in its folder", {byPath}, "mover", false, false, "", {byPath}, {byPath}},
        {"staying in its folder, another folder's entry beside",
         {byPath, byOther},
         "mover",
         false,
         false,
         "",
         {byPath},
         {byPath}},
        {"staying in a folder no entry starts in", {byPath, byOther}, "own", false, false, "", {}, {}},
        {"leaving a folder no entry starts in", {byPath, byOther}, "own", false, true, "", {}, {byOther, byPath}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAppsDesktop d({byPath, byCd, byOther});
        const std::string folder = d.t.dir("mover"), other = d.t.dir("other"), from = d.t.dir(c.from);
        for (const char* dir : {"mover", "other", "own"})
            d.script(std::string(dir) + "/mover.py", c.moves ? "os.chdir('/')" : "");
        const std::map<std::string, std::string> keys = {
            {byPath, "Exec=python3 ./mover.py\nPath=" + folder},
            {byCd, "Exec=sh -c 'cd " + folder + " && exec python3 ./mover.py'"},
            {byOther, "Exec=python3 ./mover.py\nPath=" + other}};
        for (const std::string& id : c.entries) d.entry(id, keys.at(id));
        std::vector<std::string> environment;
        if (!c.launchedFrom.empty()) environment.push_back("GIO_LAUNCHED_DESKTOP_FILE=" + d.entryFile(c.launchedFrom));
        const StartedProcess run =
            c.shell ? StartedProcess({"/bin/sh", "-c", "cd " + from + " && exec python3 ./mover.py"}, environment)
                    : StartedProcess({"/usr/bin/python3", "./mover.py"}, environment, from);

        const auto look = d.look(run, "/usr/bin/python3");
        EXPECT_EQ(look.named, c.named) << "the app the Monitor names";
        EXPECT_EQ(look.skipped, keptOpen(c.kept));
        std::vector<std::string> offered = {"idle"};
        for (const std::string& id : {byPath, byCd, byOther})
            if (std::find(c.kept.begin(), c.kept.end(), id) == c.kept.end()) offered.push_back(id);
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(look.offered, offered);
    }
}

// An app started after the plan keeps its cache at "Clean up" however HOME
// is written: the plan offers its items by the home's spelling when HOME
// holds "." or "..", and the held-back check must look for them there too.
TEST(CleanerScannerOpenApps, AnAppStartedAfterThePlanKeepsItsCacheHoweverHomeIsWritten)
{
    const std::string id = "org.example.Later";
    for (const char* written : {"home", "x/../home"}) {
        SCOPED_TRACE(written);
        OpenAppsDesktop d({id});
        d.t.dir("x");
        const std::string script = d.script("bin/later.py");
        d.entry(id, "Exec=python3 " + script);
        const CleanerScanner scanner{d.t.path(written), PathProfile::linuxHome};
        const CleanPlan plan = scanner.plan(RunningSet{}, Date{1'700'000'000});
        const auto planned = [&](const std::string& name) -> std::optional<CleanItem> {
            for (const auto& group : plan.groups)
                for (const auto& item : group.items)
                    if (item.name == name) return item;
            return std::nullopt;
        };
        const std::optional<CleanItem> later = planned(id);
        const std::optional<CleanItem> idle = planned("idle");
        ASSERT_TRUE(later && idle) << "the plan offers both caches while nothing runs";
        EXPECT_EQ(later->path, d.t.path("home/.cache/" + id));

        StartedProcess run({"/usr/bin/python3", script});
        std::vector<ProcessSample> processes;
        const RunningSet now = d.running(run, "/usr/bin/python3", processes);
        EXPECT_EQ(scanner.heldBack(*later, now), id + " is open");
        EXPECT_EQ(scanner.heldBack(*idle, now), std::nullopt);
    }
}

}  // namespace
}  // namespace lumetry
