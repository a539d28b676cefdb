#include "probe/linux/DesktopEntries.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

#include "core/base/PathParts.h"
#include "core/health/AppGrouper.h"
#include "probe/linux/DesktopEntryFile.h"
#include "probe/linux/InstalledApps.h"
#include "probe/linux/LaunchVariables.h"
#include "probe/linux/LinuxSystemSource.h"
#include "probe/linux/ProcessEntries.h"
#include "tests/probe/FixtureMachine.h"
#include "tests/probe/disk/TempTree.h"

namespace lumetry {
namespace {

using test::FixtureMachine;

// A machine whose processes were launched from desktop entries in every way
// the reader knows, with the entries in a user and a system data folder and
// their programs in a folder of our own on the program path.
struct DesktopMachine {
    FixtureMachine m;
    std::string home = m.dir / "home-data";
    std::string system = m.dir / "system-data";

    DesktopMachine() { build(); }

    DesktopRoots roots(std::string locale = "de_DE.UTF-8") const
    {
        return {.dataDirs = {home, system}, .programDirs = {m.dir / "bin"}, .locale = std::move(locale)};
    }

    void program(const std::string& rel) const
    {
        m.dir.write(rel, "#!/bin/sh\n");
        std::filesystem::permissions(m.dir / rel, std::filesystem::perms::owner_all);
    }

    void entry(const std::string& folder, const std::string& rel, const std::string& keys) const
    {
        m.dir.write(folder.substr(m.dir.str().size() + 1) + "/applications/" + rel,
                    "# a comment\n[Desktop Entry]\nType=Application\n" + keys + "\n[Desktop Action New]\nName=New\n");
    }

    void process(int pid, const std::string& exe, const std::string& cgroupUnit, const std::string& environ = "") const
    {
        const std::string p = "proc/" + std::to_string(pid);
        m.addProcess(pid, std::string(PathParts::fileName(exe)).substr(0, 15), 1000 + pid);
        m.dir.symlink(exe, p + "/exe");
        m.dir.write(p + "/cmdline", exe + std::string(1, '\0'));
        m.dir.write(p + "/cgroup", "0::/user.slice/user-1000.slice/user@1000.service/app.slice/" + cgroupUnit + "\n");
        m.dir.write(p + "/environ", environ);
    }

    void build() const
    {
        using namespace std::string_literals;
        for (const char* rel : {"opt/notes/notes", "opt/notes/notes-helper", "opt/chat/chatd", "opt/webby/webby",
                                "opt/editor/edit", "opt/old/old", "opt/misc/loner", "opt/helper/helperd"})
            program(rel);
        m.dir.symlink(m.dir / "opt/webby/webby", "bin/webby");

        // Named by its scope, whose id has its dash escaped; a helper and a
        // script of the app share the scope.
        entry(home, "lumbar-notes.desktop", "Name=Lumbar Notes\nIcon=lumbar-notes\nCategories=Office;\nExec=notes %F");
        process(200, m.dir / "opt/notes/notes", "app-gnome-lumbar\\x2dnotes-4242.scope");
        process(201, m.dir / "opt/notes/notes-helper", "app-gnome-lumbar\\x2dnotes-4242.scope");
        process(202, "/usr/bin/python3", "app-gnome-lumbar\\x2dnotes-4242.scope");
        // Named by the entry GIO launched it from, in the user's language.
        entry(system, "org.example.Chat.desktop",
              "Name=Chatter\nName[de]=Plauderei\nName[fr]=Bavard\nIcon=/icons/chat.svg\n"
              "Categories=Network;InstantMessaging;AudioVideo;\nExec=chatd");
        process(210, m.dir / "opt/chat/chatd", "session-2.scope",
                "HOME=/h\0GIO_LAUNCHED_DESKTOP_FILE="s + system + "/applications/org.example.Chat.desktop" +
                    "\0GIO_LAUNCHED_DESKTOP_FILE_PID=210\0"s);
        // Named by its Exec program, a bare name found on the path through a
        // link; the entry lies in a subfolder, which joins the id.
        entry(system, "example/webby.desktop", "Name=Webby\nIcon=webby\nCategories=Network;WebBrowser;\nExec=webby %u");
        process(220, m.dir / "opt/webby/webby", "session-2.scope");
        // Named by its TryExec program: the Exec line runs a shell.
        entry(system, "org.example.Editor.desktop",
              "Name=Editor\nIcon=editor\nCategories=Development;IDE;\nTryExec=" + (m.dir / "opt/editor/edit") +
                  "\nExec=sh -c \"edit --fancy\"");
        process(230, m.dir / "opt/editor/edit", "session-2.scope");
        // Hidden by the user: neither its scope nor its program names it.
        entry(home, "org.example.Old.desktop", "Name=Old App\nHidden=true");
        entry(system, "org.example.Old.desktop", "Name=Old App\nIcon=old\nExec=" + (m.dir / "opt/old/old"));
        process(240, m.dir / "opt/old/old", "app-gnome-org.example.Old-77.scope");
        // No entry at all.
        process(250, m.dir / "opt/misc/loner", "session-2.scope");
        // Named by the Flatpak app it runs in, where it has no scope.
        entry(system, "org.example.Boxed.desktop", "Name=Boxed\nIcon=boxed\nExec=boxed-run");
        program("opt/boxed/boxed");
        process(260, m.dir / "opt/boxed/boxed", "session-2.scope", "FLATPAK_ID=org.example.Boxed\0"s);
        // Shown in no menu, still the app of its program.
        entry(system, "org.example.Helper.desktop", "Name=Helper Tool\nIcon=helper\nNoDisplay=true\nExec=helperd");
        m.dir.symlink(m.dir / "opt/helper/helperd", "bin/helperd");
        process(270, m.dir / "opt/helper/helperd", "session-2.scope");
    }
};

// A process of an interpreter, as the command line it was started with, and
// the entry expected to name it.
struct ScriptCase {
    std::string name;
    std::vector<std::string> arguments;
    std::optional<std::string> workingDirectory;
    std::string entry;  // "-" for none
};

// Reads each case as a process (pids from `firstPid` up) and checks its entry.
template <std::size_t N>
void expectEntries(ProcessEntries& entries, const ScriptCase (&cases)[N], std::int32_t firstPid)
{
    std::vector<ProcessSample> samples;
    for (const ScriptCase& c : cases)
        samples.push_back({.pid = firstPid + static_cast<std::int32_t>(samples.size()),
                           .name = c.name,
                           .path = "/usr/bin/" + c.name,
                           .arguments = c.arguments,
                           .workingDirectory = c.workingDirectory,
                           .started = 1});
    entries.assign(samples);
    for (std::size_t i = 0; i < N; ++i) {
        std::string line = cases[i].workingDirectory.value_or("?") + ":";
        for (const std::string& word : cases[i].arguments) line += " " + word;
        EXPECT_EQ(samples[i].entry ? samples[i].entry->id : "-", cases[i].entry) << line;
    }
}

std::vector<AppUsage> groupedApps(const std::vector<ProcessSample>& samples)
{
    std::vector<ProcessUsage> usages;
    for (const ProcessSample& s : samples)
        if (s.pid >= 200) usages.push_back({.sample = s});
    return AppGrouper::group(usages, {});
}

const ProcessSample* sampleOf(const std::vector<ProcessSample>& samples, int pid)
{
    auto it = std::find_if(samples.begin(), samples.end(), [&](const ProcessSample& s) { return s.pid == pid; });
    return it == samples.end() ? nullptr : &*it;
}

TEST(DesktopEntriesTest, EachWayOfFindingAnEntryNamesAndPlacesTheApp)
{
    DesktopMachine d;
    FileSource files;
    LinuxSystemSource source(files, d.m.roots(), 4096, 100, std::make_shared<InstalledApps>(d.roots()));
    const std::vector<ProcessSample> samples = source.processes(std::nullopt);
    const std::vector<AppUsage> apps = groupedApps(samples);

    struct Row {
        std::string key;
        std::string name;
        AppCategory category;
        std::string icon;  // Icon= of the first process's entry; "-" for none
        std::vector<std::int32_t> pids;
    };
    const Row rows[] = {
        {"app:lumbar-notes", "Lumbar Notes", AppCategory::other, "lumbar-notes", {200, 201}},
        // In the app's scope, but an interpreter stays a row of its own.
        {"pid:202", "python3", AppCategory::developer, "lumbar-notes", {202}},
        {"app:org.example.Chat", "Plauderei", AppCategory::communication, "/icons/chat.svg", {210}},
        {"app:example-webby", "Webby", AppCategory::browsers, "webby", {220}},
        {"app:org.example.Editor", "Editor", AppCategory::developer, "editor", {230}},
        {"proc:old", "old", AppCategory::other, "-", {240}},
        {"proc:loner", "loner", AppCategory::other, "-", {250}},
        {"app:org.example.Boxed", "Boxed", AppCategory::other, "boxed", {260}},
        {"app:org.example.Helper", "Helper Tool", AppCategory::other, "helper", {270}},
    };
    ASSERT_EQ(apps.size(), std::size(rows));
    for (const Row& row : rows) {
        auto it = std::find_if(apps.begin(), apps.end(), [&](const AppUsage& a) { return a.id == row.key; });
        ASSERT_NE(it, apps.end()) << row.key;
        EXPECT_EQ(it->name, row.name) << row.key;
        EXPECT_EQ(it->category, row.category) << row.key;
        std::vector<std::int32_t> pids = it->pids;  // in the order /proc lists them
        std::sort(pids.begin(), pids.end());
        EXPECT_EQ(pids, row.pids) << row.key;
        const ProcessSample* first = sampleOf(samples, row.pids.front());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->entry ? first->entry->icon : "-", row.icon) << row.key;
        if (row.key.starts_with("app:")) {
            // The desktop-file id stands where a bundle identifier would.
            EXPECT_EQ(it->bundleIdentifier, row.key.substr(4)) << row.key;
            EXPECT_EQ(it->detail, row.key.substr(4)) << row.key;
            ASSERT_TRUE(it->bundlePath) << row.key;
            EXPECT_TRUE(it->bundlePath->ends_with(".desktop")) << row.key;
        } else {
            EXPECT_FALSE(it->bundleIdentifier) << row.key;
        }
    }
}

TEST(DesktopEntriesTest, ProcessFilesAreReadOnceAndAFolderChangeIsSeenWithoutARestart)
{
    DesktopMachine d;
    struct CountingSource : FileSource {
        mutable std::map<std::string, int> reads;
        bool read(const std::string& path, std::string& out) const override
        {
            ++reads[std::string(PathParts::fileName(path))];
            return FileSource::read(path, out);
        }
    } files;
    ProcessReader reader(files, d.m.roots().proc, 100);
    ProcessEntries entries(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 0);
    const auto reading = [&] {
        auto samples = reader.read(std::nullopt);
        entries.assign(samples);
        return samples;
    };
    auto samples = reading();
    const int cgroups = files.reads["cgroup"];
    const int environs = files.reads["environ"];
    EXPECT_GE(cgroups, 8);
    EXPECT_EQ(environs, cgroups);  // every fixture process is this user's
    EXPECT_EQ(sampleOf(samples, 210)->entry->name, "Chatter");

    samples = reading();
    EXPECT_EQ(files.reads["cgroup"], cgroups);
    EXPECT_EQ(files.reads["environ"], environs);
    EXPECT_FALSE(sampleOf(samples, 250)->entry);

    // An entry installed for the loner, and the user's hidden entry removed.
    d.entry(d.home, "loner.desktop", "Name=Loner\nExec=" + (d.m.dir / "opt/misc/loner"));
    d.m.dir.remove("home-data/applications/org.example.Old.desktop");
    samples = reading();
    ASSERT_TRUE(sampleOf(samples, 250)->entry);
    EXPECT_EQ(sampleOf(samples, 250)->entry->id, "loner");
    ASSERT_TRUE(sampleOf(samples, 240)->entry);
    EXPECT_EQ(sampleOf(samples, 240)->entry->name, "Old App");
    // Found again from what the process files said, not read again.
    EXPECT_EQ(files.reads["cgroup"], cgroups);
}

// A process that execs another program keeps its pid and start time; what
// it is now decides its entry.
TEST(DesktopEntriesTest, AProcessThatExecsAnotherProgramTakesTheNewProgramsEntry)
{
    DesktopMachine d;
    FileSource files;
    // The folders aren't looked at again: only the process's change can name it anew.
    ProcessEntries entries(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    const auto sample = [&](int pid, const std::string& rel) {
        return ProcessSample{.pid = pid,
                             .name = std::string(PathParts::fileName(rel)),
                             .path = d.m.dir / rel,
                             .started = static_cast<std::uint64_t>(1000 + pid)};
    };
    struct Case {
        int pid;
        std::string before, after;            // programs
        std::string entryBefore, entryAfter;  // ids; "-" for none
    };
    const Case cases[] = {
        {250, "opt/misc/loner", "opt/webby/webby", "-", "example-webby"},
        {220, "opt/webby/webby", "opt/misc/loner", "example-webby", "-"},
        {230, "opt/editor/edit", "opt/webby/webby", "org.example.Editor", "example-webby"},
    };
    const auto idOf = [](const ProcessSample& s) { return s.entry ? s.entry->id : "-"; };
    std::vector<ProcessSample> samples;
    for (const Case& c : cases) samples.push_back(sample(c.pid, c.before));
    entries.assign(samples);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(idOf(samples[i]), cases[i].entryBefore) << cases[i].pid;
    samples.clear();
    for (const Case& c : cases) samples.push_back(sample(c.pid, c.after));
    entries.assign(samples);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(idOf(samples[i]), cases[i].entryAfter) << cases[i].pid;
}

// A process read in the middle of its exec, its program named but its
// command line and environment still empty, is named by its script and by
// its launcher once they show, not by what it showed first.
TEST(DesktopEntriesTest, AProcessReadInTheMiddleOfItsExecIsNamedOnceItsArgumentsShow)
{
    using namespace std::string_literals;
    DesktopMachine d;
    const std::string dir = d.m.dir.str();
    d.m.dir.write("opt/mover/mover.py", "print()\n");
    d.entry(d.system, "org.example.Mover.desktop", "Name=Mover\nExec=python3 " + dir + "/opt/mover/mover.py");
    d.process(300, "/usr/bin/python3", "session-2.scope");
    d.process(301, d.m.dir / "opt/misc/loner", "session-2.scope");
    for (const int pid : {300, 301}) d.m.dir.write("proc/" + std::to_string(pid) + "/cmdline", "");
    FileSource files;
    ProcessReader reader(files, d.m.roots().proc, 100);
    ProcessEntries entries(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    const auto named = [&] {
        auto samples = reader.read(std::nullopt);
        entries.assign(samples);
        std::string ids;
        for (const int pid : {300, 301}) {
            const ProcessSample* s = sampleOf(samples, pid);
            ids += (ids.empty() ? "" : " ") + (s && s->entry ? s->entry->id : "-"s);
        }
        return ids;
    };
    EXPECT_EQ(named(), "- -");

    d.m.dir.write("proc/300/cmdline", "python3\0"s + dir + "/opt/mover/mover.py\0");
    d.m.dir.write("proc/301/cmdline", d.m.dir / "opt/misc/loner" + "\0"s);
    d.m.dir.write("proc/301/environ",
                  "GIO_LAUNCHED_DESKTOP_FILE="s + d.system +
                      "/applications/org.example.Chat.desktop\0GIO_LAUNCHED_DESKTOP_FILE_PID=301\0");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(named(), "org.example.Mover org.example.Chat");
}

// A folder dated ahead of the clock is read once, and again only when its
// time changes.
TEST(DesktopEntriesTest, AFolderDatedAheadOfTheClockIsReadAgainOnlyWhenItChanges)
{
    DesktopMachine d;
    const auto dateBy = [](const std::string& folder, std::chrono::seconds by) {
        std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() + by);
    };
    struct Case {
        std::string what;
        std::chrono::seconds by;
    };
    const Case cases[] = {{"a day ahead", std::chrono::hours(24)},
                          {"a minute ahead", std::chrono::minutes(1)},
                          {"a day behind", -std::chrono::hours(24)}};
    for (const Case& c : cases) {
        for (const std::string& folder :
             {d.home + "/applications", d.system + "/applications", d.system + "/applications/example"})
            dateBy(folder, c.by);
        const DesktopEntries entries(d.roots());
        for (int look = 0; look < 5; ++look) EXPECT_FALSE(entries.changed()) << c.what << " " << look;

        // An entry installed changes the folder's time: it is read again.
        d.entry(d.system, "example/new-" + std::to_string(c.by.count()) + ".desktop", "Name=New\nExec=new");
        EXPECT_TRUE(entries.changed()) << c.what;
        EXPECT_TRUE(DesktopEntries(d.roots()).byId("example-new-" + std::to_string(c.by.count()))) << c.what;
    }
}

TEST(DesktopEntriesTest, AProgramSeveralEntriesRunIsTheirsOnlyWhenOneRunsItPlainest)
{
    DesktopMachine d;
    // Chrome's own entry and two web apps it runs: the plain one wins.
    d.program("opt/chrome/chrome");
    d.m.dir.symlink(d.m.dir / "opt/chrome/chrome", "bin/chrome");
    d.entry(d.system, "chrome.desktop", "Name=Chrome\nExec=chrome %U");
    d.entry(d.home, "chrome-app1.desktop", "Name=App One\nExec=chrome --app-id=one");
    d.entry(d.home, "chrome-app2.desktop", "Name=App Two\nExec=chrome --app-id=two");
    // Two entries running one program alike: neither.
    d.program("opt/twin/twin");
    d.entry(d.system, "twin-a.desktop", "Name=Twin A\nExec=" + (d.m.dir / "opt/twin/twin"));
    d.entry(d.system, "twin-b.desktop", "Name=Twin B\nExec=" + (d.m.dir / "opt/twin/twin"));
    // A shown entry outranks one shown in no menu.
    d.program("opt/viewer/view");
    d.entry(d.system, "viewer-open.desktop",
            "Name=Open With Viewer\nNoDisplay=true\nExec=" + (d.m.dir / "opt/viewer/view"));
    d.entry(d.system, "viewer.desktop", "Name=Viewer\nExec=" + (d.m.dir / "opt/viewer/view") + " --new-window");

    DesktopEntries entries(d.roots());
    const auto nameOf = [&](const std::string& rel) {
        const auto e = entries.byProgram(d.m.dir / rel, std::string(PathParts::fileName(rel)));
        return e ? e->name : "-";
    };
    EXPECT_EQ(nameOf("opt/chrome/chrome"), "Chrome");
    EXPECT_EQ(nameOf("opt/twin/twin"), "-");
    EXPECT_EQ(nameOf("opt/viewer/view"), "Viewer");
    // A bare name found on the path also names a program of that name elsewhere (a wrapper's target).
    EXPECT_EQ(entries.byProgram("/elsewhere/webby", "webby")->id, "example-webby");
    EXPECT_FALSE(entries.byProgram("/elsewhere/edit", "edit"));  // TryExec gave a path, not a name
}

// Entries that claim one program equally: two running it with the same
// arguments, two having python3 run one script, one of them through a link to
// it. None of them names the process, as before; each claims it beside the
// others, so that what asks whether an app is open counts them all. One shown
// in no menu doesn't tie with them, and a process its scope names keeps the
// claimants of its program beside its app.
TEST(DesktopEntriesTest, EntriesThatTieEachClaimTheProcessThoughNoneNamesIt)
{
    DesktopMachine d;
    const std::string dir = d.m.dir.str();
    d.program("opt/twin/twin");
    d.entry(d.system, "twin-a.desktop", "Name=Twin A\nExec=" + dir + "/opt/twin/twin --x");
    d.entry(d.system, "twin-b.desktop", "Name=Twin B\nExec=" + dir + "/opt/twin/twin --x %U");
    d.m.dir.write("opt/tied/tied.py", "print()\n");
    d.m.dir.symlink(dir + "/opt/tied/tied.py", "opt/linked.py");
    d.entry(d.system, "tied-a.desktop", "Name=Tied A\nExec=python3 " + dir + "/opt/tied/tied.py");
    d.entry(d.system, "tied-hidden.desktop",
            "Name=Tied Hidden\nNoDisplay=true\nExec=python3 " + dir + "/opt/tied/tied.py");
    d.entry(d.system, "tied-link.desktop", "Name=Tied Link\nExec=python3 " + dir + "/opt/linked.py %F");

    DesktopEntries entries(d.roots("C"));
    const auto claimedBy = [&](const std::string& path) {
        std::string ids;
        for (const auto& entry : entries.claimants(path, std::string(PathParts::fileName(path))))
            ids += (ids.empty() ? "" : " ") + entry->id;
        const auto named = entries.byProgram(path, std::string(PathParts::fileName(path)));
        return ids + " / " + (named ? named->id : "-");
    };
    EXPECT_EQ(claimedBy(dir + "/opt/twin/twin"), "twin-a twin-b / -");
    EXPECT_EQ(claimedBy(dir + "/opt/tied/tied.py"), "tied-a tied-link / -");
    EXPECT_EQ(claimedBy(dir + "/opt/linked.py"), "tied-a tied-link / -");
    EXPECT_EQ(claimedBy(dir + "/opt/webby/webby"), "example-webby / example-webby");
    EXPECT_EQ(claimedBy(dir + "/opt/misc/loner"), " / -");

    // The same through the processes: 200 runs in the notes' scope.
    FileSource files;
    ProcessEntries processes(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    std::vector<ProcessSample> samples = {
        {.pid = 700, .name = "twin", .path = dir + "/opt/twin/twin", .started = 1},
        {.pid = 701,
         .name = "python3.11",
         .path = "/usr/bin/python3.11",
         .arguments = {"python3", dir + "/opt/linked.py"},
         .started = 1},
        {.pid = 702, .name = "webby", .path = dir + "/opt/webby/webby", .started = 1},
        {.pid = 200, .name = "twin", .path = dir + "/opt/twin/twin", .started = 1200},
    };
    processes.assign(samples);
    const auto claims = [](const ProcessSample& sample) {
        std::string ids = sample.entry ? sample.entry->id : "-";
        for (const AppEntry& other : sample.otherClaimants) ids += " " + other.id;
        return ids;
    };
    EXPECT_EQ(claims(samples[0]), "- twin-a twin-b");
    EXPECT_EQ(claims(samples[1]), "- tied-a tied-link");
    EXPECT_EQ(claims(samples[2]), "example-webby");
    EXPECT_EQ(claims(samples[3]), "lumbar-notes twin-a twin-b");
}

// An entry that starts its program through a shell is the app of the command
// the shell runs where that is one plain command ("exec" before it or not,
// "cd DIR &&" before that), read as a plain Exec= is: its program, or its
// interpreter's script, whatever options the shell is given and whatever
// follows the text for its $0, $1, ... A relative program or script is found
// from Path=, and from DIR after cd. A text that reads its parameters or is
// of any other form names nothing, nor does a relative program where the
// entry doesn't say where it starts.
TEST(DesktopEntriesTest, AnEntryStartingItsProgramThroughAShellOrFromItsFolderIsItsApp)
{
    DesktopMachine d;
    const std::string dir = d.m.dir.str();
    struct Case {
        std::string id;
        std::string keys;     // "@" stands for the machine's folder
        std::string program;  // below it, run or read by the entry
        bool names;
    };
    const Case cases[] = {
        {"sh-script", "Exec=sh -c 'python3 @/opt/a/a.py'", "opt/a/a.py", true},
        {"sh-exec", "Exec=/bin/sh -c \"exec @/opt/b/b --full\"", "opt/b/b", true},
        {"sh-cd", "Exec=bash -c \"cd @/opt/c && exec ./c\"", "opt/c/c", true},
        {"sh-cd-path", "Exec=dash -c 'cd c2 && python3 ./c2.py'\nPath=@/opt", "opt/c2/c2.py", true},
        {"sh-env", "Exec=env A=1 sh -c 'env B=2 @/opt/d/d %U'", "opt/d/d", true},
        {"path", "Exec=./e --new %F\nPath=@/opt/e", "opt/e/e", true},
        {"path-script", "Exec=python3 f.py\nPath=@/opt/f", "opt/f/f.py", true},
        {"path-slash", "Exec=sub/g\nPath=@/opt/g", "opt/g/sub/g", true},
        {"second-command", "Exec=sh -c '@/opt/h/h; true'", "opt/h/h", false},
        {"variable", "Exec=sh -c 'python3 $HOME/i.py'\nPath=@", "i.py", false},
        {"cd-apart", "Exec=sh -c 'cd @/opt/j; exec ./j'", "opt/j/j", false},
        {"cd-relative", "Exec=sh -c 'cd opt/k && exec ./k'", "opt/k/k", false},
        {"login-shell", "Exec=bash -lc '@/opt/l/l'", "opt/l/l", true},
        {"other-shell", "Exec=zsh -c '@/opt/m/m'", "opt/m/m", false},
        {"shell-argument", "Exec=sh -c '@/opt/n/n' sh %F", "opt/n/n", true},
        {"shell-parameter", "Exec=sh -c 'exec @/opt/q/q \"$1\"' sh %f", "opt/q/q", false},
        {"no-path", "Exec=./o", "opt/o/o", false},
        {"relative-path", "Exec=./p\nPath=opt/p", "opt/p/p", false},
    };
    for (const Case& c : cases) {
        std::string keys = c.keys;
        for (std::size_t at = keys.find('@'); at != std::string::npos; at = keys.find('@', at + dir.size()))
            keys.replace(at, 1, dir);
        d.entry(d.system, c.id + ".desktop", "Name=" + c.id + "\n" + keys);
        if (c.program.ends_with(".py"))
            d.m.dir.write(c.program, "print()\n");
        else
            d.program(c.program);
    }
    DesktopEntries entries(d.roots("C"));
    for (const Case& c : cases) {
        const auto named = entries.byProgram(dir + "/" + c.program, std::string(PathParts::fileName(c.program)));
        EXPECT_EQ(named ? named->id : "-", c.names ? c.id : "-") << c.keys;
    }
}

// A process that runs a script by a relative name and has since left the
// folder it started in (a script that changes its working folder): where its
// working folder holds no script of that name, every entry whose script has
// that name as written, found from its Path= or "cd DIR", claims it as
// entries that tie do, and none names it. Where the folder holds one, that is
// the script it runs, and only an entry running that file claims it.
TEST(DesktopEntriesTest, AScriptRunByARelativeNameFromAFolderItLeftIsClaimedByEachEntryOfThatName)
{
    DesktopMachine d;
    const std::string dir = d.m.dir.str();
    for (const char* rel : {"opt/mover/mover.py", "opt/other/mover.py", "opt/third/mover.py", "opt/own/mover.py"})
        d.m.dir.write(rel, "print()\n");
    d.m.dir.mkdir("opt/empty");
    d.entry(d.system, "mover-path.desktop", "Name=Path\nExec=python3 ./mover.py\nPath=" + dir + "/opt/mover");
    d.entry(d.system, "mover-cd.desktop", "Name=Cd\nExec=sh -c 'cd " + dir + "/opt/other && exec python3 ./mover.py'");
    d.entry(d.system, "mover-bare.desktop", "Name=Bare\nExec=python3 mover.py\nPath=" + dir + "/opt/third");
    // Its script isn't there: it claims nothing.
    d.entry(d.system, "mover-gone.desktop", "Name=Gone\nExec=python3 ./gone.py\nPath=" + dir + "/opt/mover");

    FileSource files;
    ProcessEntries processes(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> workingDirectory;
        std::string claims;  // the entry naming it, "-" for none, then the others claiming it
        std::int32_t pid = 800;
    };
    const Case cases[] = {
        {{"python3", "./mover.py"}, dir + "/opt/mover", "mover-path"},
        {{"python3", "./mover.py"}, "/", "- mover-cd mover-path"},
        {{"python3", "./mover.py"}, dir + "/opt/empty", "- mover-cd mover-path"},
        {{"python3", "./mover.py"}, dir + "/opt/own", "-"},
        {{"python3", "mover.py"}, dir + "/opt/own", "-"},
        {{"python3", "./mover.py"}, dir + "/opt/third", "mover-bare"},
        {{"python3", "./mover.py"}, std::nullopt, "- mover-cd mover-path"},
        {{"python3", "mover.py"}, "/", "- mover-bare"},
        {{"python3", "./gone.py"}, "/", "-"},
        {{"python3", dir + "/opt/moved/mover.py"}, "/", "-"},
        {{"python3", "-m", "mover.py"}, "/", "-"},
        // Its scope names it; the claimants stay beside it.
        {{"python3", "./mover.py"}, "/", "lumbar-notes mover-cd mover-path", 200},
    };
    std::vector<ProcessSample> samples;
    for (const Case& c : cases)
        samples.push_back({.pid = c.pid == 800 ? c.pid + static_cast<std::int32_t>(samples.size()) : c.pid,
                           .name = "python3",
                           .path = "/usr/bin/python3",
                           .arguments = c.arguments,
                           .workingDirectory = c.workingDirectory,
                           .started = c.pid == 200 ? 1200u : 1u});
    processes.assign(samples);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string claims = samples[i].entry ? samples[i].entry->id : "-";
        for (const AppEntry& other : samples[i].otherClaimants) claims += " " + other.id;
        std::string line = cases[i].workingDirectory.value_or("?") + ":";
        for (const std::string& word : cases[i].arguments) line += " " + word;
        EXPECT_EQ(claims, cases[i].claims) << line;
    }
}

// An entry whose program is a script names the interpreter that runs it: the
// script is its first word that no option takes, a relative one found from
// the folder the process works in.
TEST(DesktopEntriesTest, AnInterpreterIsTheAppOfTheScriptItRuns)
{
    DesktopMachine d;
    d.program("opt/pad/pad");
    d.entry(d.system, "org.example.Pad.desktop", "Name=Pad\nExec=" + (d.m.dir / "opt/pad/pad") + " %F");
    FileSource files;
    ProcessEntries entries(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    const std::string pad = d.m.dir / "opt/pad/pad";
    const ScriptCase cases[] = {
        {"dash", {"/bin/sh", pad, "a.txt"}, std::nullopt, "org.example.Pad"},
        {"dash", {"sh", "-e", pad}, std::nullopt, "org.example.Pad"},
        {"python3.11", {"python3", "-W", "ignore", pad}, std::nullopt, "org.example.Pad"},
        {"python3.11", {"python3", "-X", "dev", pad}, std::nullopt, "org.example.Pad"},
        {"dash", {"sh", "pad"}, d.m.dir / "opt/pad", "org.example.Pad"},
        {"dash", {"sh", "../pad/pad"}, d.m.dir / "opt/misc", "org.example.Pad"},
        {"dash", {"sh", "pad"}, d.m.dir / "opt", "-"},
        {"dash", {"sh", "pad"}, std::nullopt, "-"},
        {"dash", {"sh", "-c", "exec \"$0\"", pad}, std::nullopt, "-"},
        {"python3.11", {"python3", "-m", "pad"}, d.m.dir / "opt/pad", "-"},
        {"vim", {"vim", pad}, std::nullopt, "-"},
    };
    expectEntries(entries, cases, 500);
}

// An entry that has an interpreter run a script is the app of that script, its
// command line read as a process's is: past "env", the interpreter's options
// and their values, quoting undone and field codes dropped. Code or a module
// given on the line names no script, and never the interpreter itself.
TEST(DesktopEntriesTest, AnEntryThatRunsAnInterpreterIsTheAppOfItsScript)
{
    DesktopMachine d;
    const std::string dir = d.m.dir.str();
    // What an interpreter reads needn't be executable.
    for (const char* rel : {"opt/pad/pad.py", "opt/my pad/pad.py", "opt/run/run.sh", "opt/code/code.py",
                            "opt/mod/mod.py", "opt/twice/twice.py"})
        d.m.dir.write(rel, "print()\n");
    d.m.dir.symlink(dir + "/opt/my pad/pad.py", "opt/linked.py");
    std::filesystem::permissions(dir + "/opt/twice/twice.py", std::filesystem::perms::owner_all);
    d.entry(d.system, "org.example.Pad.desktop", "Name=Pad\nExec=python3 " + dir + "/opt/pad/pad.py %F");
    d.entry(d.system, "org.example.Spaced.desktop",
            "Name=Spaced\nExec=env LANG=C /usr/bin/python3 -u -W ignore \"" + dir + "/opt/linked.py\" %U");
    d.entry(d.system, "org.example.Run.desktop", "Name=Run\nExec=bash -o pipefail " + dir + "/opt/run/run.sh");
    d.entry(d.system, "org.example.Code.desktop",
            "Name=Code\nExec=python3 -c \"import runpy; runpy.run_path('" + dir + "/opt/code/code.py')\"");
    d.entry(d.system, "org.example.Module.desktop", "Name=Module\nExec=python3 -m mod " + dir + "/opt/mod/mod.py");
    // Run plainly through its interpreter, and by itself with an argument:
    // the plainer one, as among entries of one program.
    d.entry(d.system, "org.example.Twice.desktop", "Name=Twice\nExec=python3 -u " + dir + "/opt/twice/twice.py");
    d.entry(d.system, "org.example.TwiceNew.desktop",
            "Name=Twice New\nExec=" + dir + "/opt/twice/twice.py --new-window");

    FileSource files;
    ProcessEntries entries(files, d.m.roots().proc, std::make_shared<InstalledApps>(d.roots("C")), 3600);
    const ScriptCase cases[] = {
        {"python3.11", {"/usr/bin/python3", dir + "/opt/pad/pad.py", "a.txt"}, std::nullopt, "org.example.Pad"},
        {"python3.11", {"python3", "pad.py"}, dir + "/opt/pad", "org.example.Pad"},
        {"python3.11",
         {"python3", "-u", "-W", "ignore", dir + "/opt/my pad/pad.py"},
         std::nullopt,
         "org.example.Spaced"},
        {"python3.11", {"python3", "-X", "dev", dir + "/opt/linked.py"}, std::nullopt, "org.example.Spaced"},
        {"bash", {"bash", dir + "/opt/run/run.sh"}, std::nullopt, "org.example.Run"},
        {"python3.11", {"python3", dir + "/opt/twice/twice.py"}, std::nullopt, "org.example.Twice"},
        {"python3.11", {"python3", dir + "/opt/code/code.py"}, std::nullopt, "-"},
        {"python3.11", {"python3", "-c", "import runpy"}, std::nullopt, "-"},
        {"python3.11", {"python3", dir + "/opt/mod/mod.py"}, std::nullopt, "-"},
        {"python3.11", {"python3", "-m", "mod"}, dir + "/opt/mod", "-"},
        {"python3.11", {"python3"}, std::nullopt, "-"},
        {"bash", {"bash"}, std::nullopt, "-"},
    };
    expectEntries(entries, cases, 600);
}

TEST(DesktopEntriesTest, UnitNamesGiveTheirDesktopIds)
{
    struct Case {
        std::string cgroup;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Nautilus-1234.scope\n",
         {"gnome-org.gnome.Nautilus", "org.gnome.Nautilus"}},
        {"0::/user.slice/u/app.slice/app-gnome-firefox\\x2desr-99.scope", {"gnome-firefox-esr", "firefox-esr"}},
        {"0::/app.slice/app-flatpak-org.mozilla.firefox-5.scope",
         {"flatpak-org.mozilla.firefox", "org.mozilla.firefox"}},
        {"0::/app.slice/app-org.kde.konsole@a1b2c3.service", {"org.kde.konsole"}},
        {"0::/app.slice/app-kde-org.kde.dolphin@0.service", {"kde-org.kde.dolphin", "org.kde.dolphin"}},
        // A folder the app made inside its scope.
        {"0::/app.slice/app-gnome-code-7.scope/renderer", {"gnome-code", "code"}},
        // cgroup v1 lists one line per hierarchy.
        {"12:pids:/\n1:name=systemd:/user.slice/app-foo-3.scope\n", {"foo"}},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", {}},
        {"0::/app.slice/app-graphical.slice/app-.scope", {}},
        {"0::/", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessEntries::scopeIds(c.cgroup), c.ids) << c.cgroup;

    using namespace std::string_literals;
    const auto launched = LaunchVariables::of("A=1\0GIO_LAUNCHED_DESKTOP_FILE=/x/y.desktop\0FLATPAK_ID=org.x.Y\0"s);
    EXPECT_EQ(launched.desktopFile, "/x/y.desktop");
    EXPECT_EQ(launched.flatpakId, "org.x.Y");
    EXPECT_FALSE(LaunchVariables::of("A=1\0GIO_LAUNCHED_DESKTOP_FILE=\0FLATPAK_ID="s).desktopFile);
    EXPECT_FALSE(LaunchVariables::of("A=1\0GIO_LAUNCHED_DESKTOP_FILE=\0FLATPAK_ID="s).flatpakId);
    EXPECT_FALSE(LaunchVariables::of("XGIO_LAUNCHED_DESKTOP_FILE=/x.desktop"s).desktopFile);
    EXPECT_EQ(DesktopEntryFile::idOfFile("/x/kde-okular.desktop"), "kde-okular");
    EXPECT_FALSE(DesktopEntryFile::idOfFile("/x/.desktop"));
    EXPECT_FALSE(DesktopEntryFile::idOfFile("/x/okular"));
}

// A variable given twice counts as the process's own getenv() finds it: the
// first, an empty one included.
TEST(DesktopEntriesTest, LaunchVariablesGivenTwiceTakeTheValueTheProcessSees)
{
    using namespace std::string_literals;
    struct Case {
        std::string environ;
        std::optional<std::string> file, flatpak;
    };
    const Case cases[] = {
        {"GIO_LAUNCHED_DESKTOP_FILE=/first.desktop\0GIO_LAUNCHED_DESKTOP_FILE=/second.desktop\0"s, "/first.desktop",
         std::nullopt},
        {"A=1\0GIO_LAUNCHED_DESKTOP_FILE=\0GIO_LAUNCHED_DESKTOP_FILE=/second.desktop\0"s, std::nullopt, std::nullopt},
        {"FLATPAK_ID=org.a.First\0FLATPAK_ID=org.b.Second\0"s, std::nullopt, "org.a.First"},
        {"FLATPAK_ID=\0GIO_LAUNCHED_DESKTOP_FILE_PID=7\0FLATPAK_ID=org.b.Second\0"s, std::nullopt, std::nullopt},
        {"GIO_LAUNCHED_DESKTOP_FILE_PID=7\0GIO_LAUNCHED_DESKTOP_FILE=/x.desktop\0"s, "/x.desktop", std::nullopt},
    };
    // The C library's own reading of the same block, as the process has it.
    const auto asGetenv = [](const std::string& block, const char* name) -> std::optional<std::string> {
        std::vector<std::string> variables;
        for (std::size_t pos = 0, end; pos < block.size(); pos = end + 1) {
            end = block.find('\0', pos);
            variables.push_back(block.substr(pos, end - pos));
        }
        std::vector<char*> table;
        for (std::string& v : variables) table.push_back(v.data());
        table.push_back(nullptr);
        char** const saved = environ;
        environ = table.data();
        const char* value = std::getenv(name);
        std::optional<std::string> out;
        if (value && *value) out = value;
        environ = saved;
        return out;
    };
    for (const Case& c : cases) {
        const LaunchVariables found = LaunchVariables::of(c.environ);
        EXPECT_EQ(found.desktopFile, c.file) << c.environ;
        EXPECT_EQ(found.flatpakId, c.flatpak) << c.environ;
        EXPECT_EQ(found.desktopFile, asGetenv(c.environ, "GIO_LAUNCHED_DESKTOP_FILE")) << c.environ;
        EXPECT_EQ(found.flatpakId, asGetenv(c.environ, "FLATPAK_ID")) << c.environ;
    }
}

// Folders on two file systems may share an inode number (the tops of two
// fresh tmpfs mounts do): only device and inode together tell a folder read
// before, so both are read.
TEST(DesktopEntriesTest, FoldersOnTwoFileSystemsWithOneInodeNumberAreBothRead)
{
    test::TempDir dir;
    const std::string one = dir / "data/applications/one", two = dir / "data/applications/two";
    dir.mkdir("data/applications/one");
    dir.mkdir("data/applications/two");
    const int answer = testing::withMounts({one, two}, [&] {
        struct stat first {};
        struct stat second {};
        if (::stat(one.c_str(), &first) != 0 || ::stat(two.c_str(), &second) != 0) return 8;
        // The two must share an inode number on two devices to show anything.
        if (first.st_ino != second.st_ino || first.st_dev == second.st_dev) return 4;
        dir.write("data/applications/one/a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=a\n");
        dir.write("data/applications/two/b.desktop", "[Desktop Entry]\nType=Application\nName=B\nExec=b\n");
        const DesktopEntries entries({.dataDirs = {dir / "data"}});
        return (entries.byId("one-a") ? 0 : 1) | (entries.byId("two-b") ? 0 : 2);
    });
    if (answer == -1) GTEST_SKIP() << "no permission to mount a file system here";
    EXPECT_EQ(answer, 0) << "1, 2: a folder left unread; 4: the two tops share no inode number on this kernel";
}

// Links that lead back into an applications tree, or round a loop outside
// it, read each folder once: the entries are those of the folders alone.
TEST(DesktopEntriesTest, LinkedFoldersThatLeadBackAreReadOnce)
{
    DesktopMachine d;
    d.entry(d.system, "loop-a/a.desktop", "Name=A\nExec=a");
    d.entry(d.system, "loop-b/b.desktop", "Name=B\nExec=b");
    d.m.dir.write("elsewhere/inner/e.desktop", "[Desktop Entry]\nType=Application\nName=E\nExec=e\n");
    const std::size_t plain = DesktopEntries(d.roots()).size();

    for (const char* self : {"l1", "l2", "l3"}) d.m.dir.symlink(".", "home-data/applications/" + std::string(self));
    d.m.dir.symlink("../loop-b", "system-data/applications/loop-a/to-b");
    d.m.dir.symlink("../loop-a", "system-data/applications/loop-b/to-a");
    d.m.dir.symlink(d.m.dir / "elsewhere", "home-data/applications/outside");
    d.m.dir.symlink("..", "elsewhere/inner/up");
    DesktopEntries entries(d.roots());

    EXPECT_EQ(entries.size(), plain + 1);
    for (const char* id : {"lumbar-notes", "loop-a-a", "loop-b-b", "outside-inner-e"})
        EXPECT_TRUE(entries.byId(id)) << id;
    for (const char* id : {"l1-lumbar-notes", "l2-l1-lumbar-notes", "loop-a-to-b-b", "outside-inner-up-inner-e"})
        EXPECT_FALSE(entries.byId(id)) << id;
}

// Starts `work` on a thread of its own; the answer is waited for with a
// deadline. A thread still running when the test gives up is left to end on
// its own, with what it uses held by copies of `work`.
template <typename Work>
std::future<std::invoke_result_t<Work>> started(Work work)
{
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto answer = task.get_future();
    std::thread(std::move(task)).detach();
    return answer;
}

// The index is read again on one thread while lookups go on on another: they
// answer from the entries before it, and never wait for it.
TEST(DesktopEntriesTest, LookupsAnswerFromTheEntriesBeforeWhileTheyAreReadAgain)
{
    // Far beyond what any step takes: a reading that never comes, or a lookup
    // that waits for one, fails the test instead of hanging it.
    static constexpr auto deadline = std::chrono::seconds(60);
    DesktopMachine d;
    struct HeldFiles : FileSource {
        mutable std::mutex lock;
        mutable std::condition_variable changed;
        mutable bool held = false, open = true;
        bool read(const std::string& path, std::string& out) const override
        {
            if (path.ends_with("/late.desktop")) {
                std::unique_lock guard(lock);
                held = true;
                changed.notify_all();
                changed.wait_for(guard, deadline, [this] { return open; });
            }
            return FileSource::read(path, out);
        }
        bool waitUntilHeld() const
        {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, deadline, [this] { return held; });
        }
        void let(bool go)
        {
            std::lock_guard guard(lock);
            open = go;
            changed.notify_all();
        }
    };
    const auto files = std::make_shared<HeldFiles>();
    const auto apps = std::make_shared<InstalledApps>(d.roots("C"), files);
    EXPECT_FALSE(apps->byId("lumbar-notes"));  // nothing is read by a lookup
    EXPECT_EQ(apps->generation(), 0u);
    EXPECT_TRUE(apps->refresh());
    ASSERT_TRUE(apps->byId("lumbar-notes"));
    const std::uint64_t before = apps->generation();

    files->let(false);
    d.entry(d.home, "late.desktop", "Name=Late\nExec=late");
    auto reading = started([apps] { return apps->refresh(); });
    const bool held = files->waitUntilHeld();
    // The reading is held at a file: a lookup that waited for it would not
    // answer before the file is let go.
    auto lookup = started([apps] {
        return std::pair{apps->byId("lumbar-notes") != nullptr, apps->byId("late") != nullptr};
    });
    const bool answered = held && lookup.wait_for(deadline) == std::future_status::ready;
    files->let(true);
    const bool readAgain = reading.wait_for(deadline) == std::future_status::ready;
    ASSERT_TRUE(held) << "the entries were not read again";
    ASSERT_TRUE(answered) << "a lookup waited for the entries to be read again";
    ASSERT_TRUE(readAgain) << "the reading didn't end once its file was let go";
    EXPECT_TRUE(reading.get());
    EXPECT_EQ(lookup.get(), (std::pair{true, false}));
    EXPECT_EQ(apps->generation(), before + 1);
    ASSERT_TRUE(apps->byId("late"));
    EXPECT_EQ(apps->byId("late")->name, "Late");
}

// What an entry runs, as its launcher runs it: Exec= split as launchers split
// it (double quotes with their four escapes, single quotes as written), in
// its Path= where that is absolute; "sh -c" with one plain command read as
// that command, in the folder its "cd" leads to, and any other as it is.
TEST(DesktopEntriesTest, AnEntrysCommandIsReadAsItsLauncherRunsIt)
{
    struct Case {
        std::string exec, path;
        std::string runs;  // "FOLDER: PROGRAM|ARGUMENT|...", "-" for none
    };
    const Case cases[] = {
        {R"("/opt/a b/run" "x\y" "\$\`\"\\")", "", R"(: /opt/a b/run|x\y|$`"\)"},
        {R"('/opt/a b/run' 'x"y' %U)", "/w", R"(/w: /opt/a b/run|x"y)"},
        {"./run", "relative", ": ./run"},
        {"sh -c 'cd /opt/game && exec ./game.bin'", "/w", "/opt/game: ./game.bin"},
        {"sh -c 'cd game && exec ./game.bin'", "/w", "/w/game: ./game.bin"},
        {"sh -c 'cd game && exec ./game.bin'", "", ": ./game.bin"},
        {"/usr/bin/dash -c \"python3 app.py %f\"", "/w", "/w: python3|app.py"},
        {"sh -c 'run 100%%'", "", ": run|100%"},
        {"sh -c 'exec env'", "", ": sh|-c|exec env"},
        {"sh -c 'a; b'", "/w", "/w: sh|-c|a; b"},
        {"sh -c 'a' b", "", ": a"},
        {"sh -e -c 'a'", "", ": a"},
        {"bash -lc 'cd game && exec ./game.bin' game %U", "/w", "/w/game: ./game.bin"},
        {"sh -c 'a \"$1\"' sh b", "", ": sh|-c|a \"$1\"|sh|b"},
        {"sh -e 'a'", "", ": sh|-e|a"},
        {"'/opt/unclosed", "", "-"},
    };
    for (const Case& c : cases) {
        const auto fields = DesktopEntryFile::parse(
            "[Desktop Entry]\nExec=" + DesktopEntryFile::escape(c.exec) + "\nPath=" + c.path + "\n", "");
        ASSERT_TRUE(fields) << c.exec;
        EXPECT_EQ(fields->workingFolder, c.path) << c.exec;
        const auto command = DesktopEntryFile::launched(*fields);
        std::string runs = "-";
        if (command) {
            runs = command->folder + ": " + command->program;
            for (const std::string& argument : command->arguments) runs += "|" + argument;
        }
        EXPECT_EQ(runs, c.runs) << c.exec;
    }
}

TEST(DesktopEntriesTest, EntryFilesAreReadAsTheirFormatSays)
{
    const std::string text = "[Desktop Entry]\nName = Plain \nName[de_DE@euro]=Euro\nName[de]=Deutsch\n"
                             "Name[pt_BR]=Brasil\nIcon=a\\sb\nExec=\"/opt/my app/run\" --x %U %%\nHidden=false\n"
                             "Name=Second\n[Desktop Action X]\nExec=other\n";
    const struct {
        std::string locale, name;
    } names[] = {{"de_DE.UTF-8@euro", "Euro"},
                 {"de_AT.UTF-8", "Deutsch"},
                 {"pt_BR", "Brasil"},
                 {"pt_PT", "Plain"},
                 {"C", "Plain"},
                 {"", "Plain"}};
    for (const auto& n : names) EXPECT_EQ(DesktopEntryFile::parse(text, n.locale)->name, n.name) << n.locale;
    const auto f = DesktopEntryFile::parse(text, "");
    EXPECT_EQ(f->icon, "a b");
    EXPECT_FALSE(f->hidden);
    EXPECT_FALSE(DesktopEntryFile::parse("Name=x\n", ""));

    const auto command = DesktopEntryFile::command(f->exec);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, "/opt/my app/run");
    EXPECT_EQ(command->arguments, (std::vector<std::string>{"--x", "%"}));  // not %U
    EXPECT_EQ(DesktopEntryFile::command(R"("/opt/a \"b\"/c" %f)")->program, "/opt/a \"b\"/c");
    const auto viaEnv = DesktopEntryFile::command("env -i GDK_BACKEND=x11 /usr/bin/app --new %u");
    ASSERT_TRUE(viaEnv);
    EXPECT_EQ(viaEnv->program, "/usr/bin/app");
    EXPECT_EQ(viaEnv->arguments, std::vector<std::string>{"--new"});
    EXPECT_FALSE(DesktopEntryFile::command("env A=1"));
    EXPECT_FALSE(DesktopEntryFile::command("\"/opt/unclosed"));
    EXPECT_FALSE(DesktopEntryFile::command("  "));

    // What we write reads back as the same program, whatever its path holds.
    const std::pair<std::string, std::string> quoted[] = {
        {"/usr/bin/lumetry", "\"/usr/bin/lumetry\""},
        {"/opt/My App/lumetry", "\"/opt/My App/lumetry\""},
        {"/a\"b", "\"/a\\\"b\""},
        {"/a`b$c", "\"/a\\`b\\$c\""},
        {"/a\\b", "\"/a\\\\b\""},
        {"/100%", "\"/100%%\""},
        {"/50%%f", "\"/50%%%%f\""},
    };
    for (const auto& [argument, exec] : quoted) {
        EXPECT_EQ(DesktopEntryFile::quoteArgument(argument), exec) << argument;
        const auto written = DesktopEntryFile::parse("[Desktop Entry]\nExec=" + DesktopEntryFile::escape(exec), "");
        ASSERT_TRUE(written) << argument;
        EXPECT_EQ(written->exec, exec) << argument;
        EXPECT_EQ(DesktopEntryFile::command(exec + " %u")->program, argument) << argument;
    }
    // The string escape comes on top: one backslash is four in the file.
    EXPECT_EQ(DesktopEntryFile::escape(DesktopEntryFile::quoteArgument("/a\\b")), "\"/a\\\\\\\\b\"");
    EXPECT_EQ(DesktopEntryFile::escape(" lead\ttab"), "\\slead\\ttab");

    EXPECT_EQ(DesktopEntryFile::category("Network;WebBrowser;Video;"), AppCategory::browsers);
    EXPECT_EQ(DesktopEntryFile::category("Qt;Development;"), AppCategory::developer);
    EXPECT_EQ(DesktopEntryFile::category("Network;Email"), AppCategory::communication);
    EXPECT_EQ(DesktopEntryFile::category("AudioVideo;Player;"), AppCategory::media);
    EXPECT_EQ(DesktopEntryFile::category("Utility;TerminalEmulator;"), std::nullopt);
    EXPECT_EQ(DesktopEntryFile::category("Videos;"), std::nullopt);
}

}  // namespace
}  // namespace lumetry
