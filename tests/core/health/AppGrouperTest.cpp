/*
 * Checks how a list of process samples becomes rows of applications: which processes share a row,
 * what the row is called and how its figures add up. Samples built by small helpers go through the
 * grouper with a catalogue profile and an identifier lookup, and the rows are then read by
 * position or through a map by id. The prefix of an id tells which rule applied: "app:" for a
 * bundle or desktop entry, "pid:" for an interpreter, "proc:" for a process grouped by name.
 * Further tests cover the command line shown as detail, the byte search behind bundle paths and
 * the key function by itself.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/health/AppGrouper.h"
#include "core/health/PathSearch.h"

namespace lumetry {
namespace {

const CatalogProfile& macCatalog = ProcessCatalog::macProfile();

// Builds a sample whose other figures follow from the arguments, so expected sums can be worked
// out by hand: a start of pid times 1000, disk at ten times the cpu and energy at a hundred times.
// The working directory is set on all samples, so a row without one shows that the grouper left it
// out. The optional startTime is not set here.
ProcessUsage usage(std::int32_t pid, std::string name, std::string path, std::uint64_t footprint = 0,
                   std::vector<std::string> arguments = {}, double cpu = 0)
{
    return ProcessUsage{.sample = ProcessSample{.pid = pid,
                                                .name = std::move(name),
                                                .path = std::move(path),
                                                .footprintBytes = footprint,
                                                .arguments = std::move(arguments),
                                                .workingDirectory = "/Users/me/project",
                                                .started = std::uint64_t(pid) * 1000},
                        .cpuCores = cpu,
                        .diskBytesPerSecond = cpu * 10,
                        .energyImpact = cpu * 100};
}

// Stands for a lookup that finds no bundle identifier, for tests where the identifier does not
// matter.
std::optional<std::string> noIdentifier(const std::string&) { return std::nullopt; }

// Copies the rows, so a temporary result can be passed in. emplace keeps the first of two rows
// with the same id, so a duplicate shows up as a map smaller than expected, which the size
// assertions in the callers catch.
std::map<std::string, AppUsage> byID(const std::vector<AppUsage>& rows)
{
    std::map<std::string, AppUsage> m;
    for (const AppUsage& r : rows) m.emplace(r.id, r);
    return m;
}

// The renderer lies in an .app nested inside Chrome's, and Simulator in one nested inside Xcode's.
// Both must take the outermost bundle, so four processes give three rows.
TEST(AppGrouper, BundleFoldsHelpersIntoOutermostApp)
{
    int lookups = 0;
    // Counts its calls and knows one bundle, so the test can check both how often the grouper asks
    // and what a row looks like without an identifier.
    auto lookup = [&](const std::string& bundle) -> std::optional<std::string> {
        ++lookups;
        return bundle == "/Applications/Google Chrome.app" ? std::optional<std::string>("com.google.Chrome")
                                                           : std::nullopt;
    };
    auto rows = AppGrouper::group(
        {usage(10, "Google Chrome", "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", 100, {}, 0.5),
         usage(11, "Google Chrome Helper (Renderer)",
               "/Applications/Google Chrome.app/Contents/Frameworks/Google Chrome Framework.framework/Helpers/"
               "Google Chrome Helper (Renderer).app/Contents/MacOS/Google Chrome Helper (Renderer)",
               300, {}, 0.25),
         usage(20, "Simulator",
               "/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app/Contents/MacOS/Simulator", 50),
         usage(30, "Tool", "/Applications/Tool.app/Contents/MacOS/Tool", 1)},
        lookup, macCatalog);
    // The rows are read by index below, so a wrong count must stop the test here. The positions
    // rely on the order by footprint: 400 for Chrome, 50 for Xcode, 1 for Tool.
    ASSERT_EQ(rows.size(), 3u);
    const AppUsage& chrome = rows[0];
    EXPECT_EQ(chrome.id, "app:/Applications/Google Chrome.app");
    EXPECT_EQ(chrome.name, "Google Chrome");
    EXPECT_EQ(chrome.detail, "com.google.Chrome");
    EXPECT_EQ(chrome.category, AppCategory::browsers);
    EXPECT_EQ(chrome.processCount, 2);
    EXPECT_EQ(chrome.pids, (std::vector<std::int32_t>{10, 11}));
    EXPECT_EQ(chrome.pidStarts, (std::vector<std::uint64_t>{10'000, 11'000}));  // each with its own pid
    EXPECT_EQ(chrome.footprintBytes, 400u);
    // Rates are summed over both processes: 0.5 + 0.25 cores gives 0.75, hence disk 5 + 2.5 = 7.5
    // and energy 50 + 25 = 75.
    EXPECT_DOUBLE_EQ(chrome.cpuCores, 0.75);
    EXPECT_DOUBLE_EQ(chrome.diskBytesPerSecond, 7.5);
    EXPECT_DOUBLE_EQ(chrome.energyImpact, 75);
    EXPECT_EQ(rows[1].id, "app:/Applications/Xcode.app");
    EXPECT_EQ(rows[1].name, "Xcode");
    EXPECT_EQ(rows[1].category, AppCategory::developer);
    // No identifier: the bundle path is the detail.
    EXPECT_EQ(rows[2].detail, "/Applications/Tool.app");
    EXPECT_FALSE(rows[2].bundleIdentifier);
    EXPECT_FALSE(rows[2].workingDirectory);
    EXPECT_EQ(lookups, 3);  // once per new row, never per merge
}

// Two node processes with the same path must stay apart, since the script they run is what tells
// them apart. Interpreter rows are therefore keyed by pid and show the command line as their
// detail.
TEST(AppGrouper, PythonAndInterpretersAreRowsOfTheirOwn)
{
    auto rows = byID(AppGrouper::group(
        {usage(100, "python3", "/Library/Frameworks/Python.framework/Versions/3.12/bin/python3", 5,
               {"python3", "train.py", "--epochs", "3"}),
         usage(101, "Python", "/Applications/Xcode.app/Contents/Developer/Python.app/Contents/MacOS/Python", 4),
         usage(102, "Python", "/Library/Frameworks/Python.framework/Versions/3.12/Resources/Python.app/x", 3, {""}),
         usage(200, "node", "/usr/local/bin/node", 2, {"/usr/local/bin/node", "server.js"}),
         usage(201, "node", "/usr/local/bin/node", 2, {"node", "worker.js"}),
         usage(300, "python3.12", "/usr/bin/python3.12", 1, {"/usr/bin/python3.12", "-m", "http.server"})},
        noIdentifier, macCatalog));
    ASSERT_EQ(rows.size(), 6u);
    const AppUsage& train = rows.at("pid:100");
    EXPECT_EQ(train.name, "python3");
    EXPECT_EQ(train.detail, "python3 train.py --epochs 3");
    EXPECT_EQ(train.category, AppCategory::developer);
    EXPECT_FALSE(train.bundlePath);
    EXPECT_EQ(train.workingDirectory, "/Users/me/project");
    EXPECT_FALSE(rows.at("pid:101").bundlePath);  // inside Xcode but its own row
    EXPECT_EQ(rows.at("pid:101").name, "Python");
    EXPECT_EQ(rows.at("pid:102").name, "Python");  // empty first argument
    EXPECT_EQ(rows.at("pid:200").name, "node");
    // The first argument is cut to its last path component, so "/usr/local/bin/node" and plain
    // "node" give the same form of detail.
    EXPECT_EQ(rows.at("pid:200").detail, "node server.js");
    EXPECT_EQ(rows.at("pid:201").detail, "node worker.js");
    EXPECT_EQ(rows.at("pid:201").category, AppCategory::developer);
    EXPECT_EQ(rows.at("pid:300").detail, "python3.12 -m http.server");
}

// Covers processes grouped by name: those the catalogue knows get its name and category, while the
// others are placed by their path. Pids 1 to 3 share one name and fold into one row.
TEST(AppGrouper, KnownProcessesAndPaths)
{
    auto rows = byID(AppGrouper::group(
        {usage(1, "mdworker_shared", "/System/Library/Frameworks/CoreServices.framework/mdworker_shared"),
         usage(2, "mdworker_shared", "/System/Library/Frameworks/CoreServices.framework/mdworker_shared"),
         usage(3, "mdworker_shared", "/System/Library/Frameworks/CoreServices.framework/mdworker_shared"),
         usage(4, "com.apple.WebKit.WebContent", "/System/Library/Frameworks/WebKit.framework/WebContent"),
         usage(5, "logd", "/usr/local/bin/logd"), usage(6, "foo", "/opt/homebrew/bin/foo"),
         usage(7, "bar", "/usr/local/bin/bar"), usage(8, "baz", "/usr/libexec/baz"),
         usage(9, "qux", "/Users/me/bin/qux"), usage(10, "Mail", "/System/Applications/Mail.app/Contents/MacOS/Mail"),
         usage(11, "Finder", "/System/Library/CoreServices/Finder.app/Contents/MacOS/Finder"),
         usage(12, "WindowServer", "/System/Library/PrivateFrameworks/SkyLight.framework/x.app/WindowServer"),
         usage(13, "nopath", "")},
        noIdentifier, macCatalog));
    const AppUsage& spot = rows.at("proc:mdworker_shared");
    EXPECT_EQ(spot.name, "Spotlight indexer");
    EXPECT_EQ(spot.detail, "mdworker_shared");
    EXPECT_EQ(spot.category, AppCategory::system);
    EXPECT_EQ(spot.processCount, 3);
    EXPECT_TRUE(spot.explanation);
    EXPECT_EQ(rows.at("proc:com.apple.WebKit.WebContent").name, "Web page");
    EXPECT_EQ(rows.at("proc:com.apple.WebKit.WebContent").category, AppCategory::browsers);
    EXPECT_EQ(rows.at("proc:logd").name, "System log");
    // The name outranks the path: logd lies in /usr/local/bin like bar, which is a developer tool
    // for that reason, yet it stays a system process.
    EXPECT_EQ(rows.at("proc:logd").category, AppCategory::system);
    EXPECT_EQ(rows.at("proc:foo").category, AppCategory::developer);
    EXPECT_EQ(rows.at("proc:bar").category, AppCategory::developer);
    EXPECT_EQ(rows.at("proc:baz").category, AppCategory::system);
    EXPECT_EQ(rows.at("proc:qux").category, AppCategory::other);
    EXPECT_EQ(rows.at("proc:qux").detail, "/Users/me/bin/qux");
    EXPECT_EQ(rows.at("app:/System/Applications/Mail.app").name, "Mail");
    EXPECT_EQ(rows.at("app:/System/Applications/Mail.app").category, AppCategory::communication);
    EXPECT_EQ(rows.at("app:/System/Library/CoreServices/Finder.app").category, AppCategory::system);
    // A known process inside a system bundle keeps its process key.
    const AppUsage& ws = rows.at("proc:WindowServer");
    EXPECT_EQ(ws.name, "Screen drawing");
    // The bundle is still recorded although it did not decide the key, so a bundlePath does not
    // imply an "app:" id.
    EXPECT_EQ(ws.bundlePath, "/System/Library/PrivateFrameworks/SkyLight.framework/x.app");
    EXPECT_FALSE(ws.workingDirectory);
    // With no path to show, the detail falls back to the process name.
    EXPECT_EQ(rows.at("proc:nopath").detail, "nopath");
}

// The list grows by one process per round and is grouped again, all under the one key "proc:tool".
// The starts are none, 36000, 32400 and none, so the expected values are none, 36000, 32400 and
// 32400: a missing start neither counts as earliest nor clears the one found.
TEST(AppGrouper, RunningSinceIsTheEarliestStart)
{
    std::vector<ProcessUsage> list;
    for (std::optional<double> start : {std::optional<double>(), std::optional<double>(36'000),
                                        std::optional<double>(32'400), std::optional<double>()}) {
        ProcessUsage u = usage(static_cast<std::int32_t>(list.size()), "tool", "/bin/tool");
        if (start) u.sample.startTime = Date{*start};
        list.push_back(u);
        EXPECT_EQ(AppGrouper::group(list, noIdentifier, macCatalog).at(0).runningSince,
                  list.size() == 1   ? std::nullopt
                  : list.size() == 2 ? std::optional<Date>(Date{36'000})
                                     : std::optional<Date>(Date{32'400}));
    }
}

// Sorting must follow merging: the two "a" processes sum to 5 + 1 = 6 and so come before "c" with
// 5, though the first "a" alone would only tie with it.
TEST(AppGrouper, SortedByFootprintLargestFirst)
{
    auto rows = AppGrouper::group(
        {usage(1, "a", "/a", 5), usage(2, "b", "/b", 9), usage(3, "c", "/c", 5), usage(4, "a", "/a", 1)}, noIdentifier,
        macCatalog);
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"proc:b", "proc:a", "proc:c"}));
}

TEST(AppGrouper, CommandLineCollapsesWhiteSpaceAndCutsCharacters)
{
    auto line = [](std::vector<std::string> args) {
        return AppGrouper::commandLine(ProcessSample{.name = "proc", .arguments = std::move(args)});
    };
    EXPECT_EQ(line({}), "proc");
    EXPECT_EQ(line({"/usr/bin/python3", "a  b", "c\td"}), "python3 a b c d");
    // A trailing slash on the program path does not empty its name, white space at the end is
    // dropped, and U+2003 shows that more than ASCII spaces collapse.
    EXPECT_EQ(line({"/usr/bin/tool/", " lead", "x\u2003y\n"}), "tool lead x y");

    struct Case {
        std::string what;
        std::string unit;  // one user-perceived character
    };
    // The limit of 160 counts user-perceived characters, not bytes or code points: the family
    // emoji is five code points and 18 bytes but counts as one.
    for (const Case& c :
         {Case{"ASCII", "x"}, Case{"accented, precomposed", "\u00e9"}, Case{"accented, combining", "e\u0301"},
          Case{"emoji", "\U0001F600"}, Case{"family emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467"}}) {
        // "tool " is five characters.
        std::string exact = "tool ", over = "tool ";
        // 5 + 155 = 160 characters just fit and stay whole. One more makes 161, and the line is
        // cut to 5 + 154 = 159 plus the ellipsis, which is 160 again.
        for (int i = 0; i < 155; ++i) exact += c.unit;
        for (int i = 0; i < 156; ++i) over += c.unit;
        // substr(5) counts bytes, which is right here because the "tool " it removes is ASCII; the
        // grouper puts the program name and the space back.
        EXPECT_EQ(line({"tool", exact.substr(5)}), exact) << c.what;
        std::string expected = "tool ";
        for (int i = 0; i < 154; ++i) expected += c.unit;
        expected += "\u2026";
        EXPECT_EQ(line({"tool", over.substr(5)}), expected) << c.what;
    }
}

TEST(AppGrouper, MalformedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(PathSearch::native("a\xff"
                                 "b"),
              "a\uFFFD"
              "b");
    // C3 opens a two-byte sequence that is cut off by the end of the argument, and becomes one
    // mark.
    EXPECT_EQ(AppGrouper::commandLine(ProcessSample{.arguments = {"x", "\xc3"}}), "x \uFFFD");
}

// A name from the system is shown as one line of UTF-8 wherever the row goes.
TEST(AppGrouper, NamesDetailsAndFoldersAreOneLineOfUtf8)
{
    ProcessUsage u = usage(5, "two\nlines\xff", "/opt/odd\u2028tool/two\nlines\xff");
    u.sample.workingDirectory = "/home/me/lat\xe9n\u2029x";
    const auto rows = AppGrouper::group({u}, noIdentifier, macCatalog);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "two?lines\uFFFD");
    EXPECT_EQ(rows[0].detail, "/opt/odd?tool/two?lines\uFFFD");
    EXPECT_EQ(rows[0].workingDirectory, "/home/me/lat\uFFFDn?x");
    // The id keeps the raw bytes while the shown texts are cleaned. It is a key, so it must not be
    // compared with the displayed name.
    EXPECT_EQ(rows[0].id, "proc:two\nlines\xff");
}

// The needle comes first, then the text. An empty needle is not found, and neither is one longer
// than the text.
TEST(PathSearch, ByteSearch)
{
    EXPECT_FALSE(PathSearch::firstIndex("", "/A.app/B"));
    EXPECT_FALSE(PathSearch::firstIndex("/a-long-marker/", "/a"));
    // Index 2 is the dot in "/A.app/B". The bundle path runs from the start of the text through
    // ".app", without the slash after it.
    EXPECT_EQ(PathSearch::firstIndex(PathSearch::appMarker(), "/A.app/B"), 2u);
    EXPECT_EQ(AppGrouper::outermostBundlePath("/A.app/B"), "/A.app");
    // A bundle counts only with something inside it: the path that ends at ".app" gives none, and
    // the match is case-sensitive.
    EXPECT_FALSE(AppGrouper::outermostBundlePath("/Applications/Foo.app"));
    EXPECT_FALSE(AppGrouper::outermostBundlePath("/Applications/Foo.APP/x"));
}

TEST(AppGrouper, KeysFollowTheRules)
{
    ProcessSample s{.pid = 5, .name = "node", .path = "/usr/local/bin/node"};
    EXPECT_EQ(AppGrouper::key(s, macCatalog), "pid:5");
    // The longer form takes the interpreter flag and the bundle path from the caller instead of
    // working them out. The next check passes false for the same node sample and gets the bundle
    // key.
    EXPECT_EQ(AppGrouper::key(s, true, std::nullopt, macCatalog), "pid:5");
    EXPECT_EQ(AppGrouper::key(s, false, std::string("/X.app"), macCatalog), "app:/X.app");
    s.name = "vim";
    // The path still ends in node, so the name decides both the interpreter rule and the key.
    EXPECT_EQ(AppGrouper::key(s, macCatalog), "proc:vim");
}

}  // namespace
}  // namespace lumetry

namespace lumetry {
namespace {

// Adds a desktop entry to a sample from usage(), or none when given nullopt.
ProcessUsage launched(std::int32_t pid, std::string name, std::string path, std::optional<AppEntry> entry,
                      std::uint64_t footprint = 1)
{
    ProcessUsage u = usage(pid, std::move(name), std::move(path), footprint);
    u.sample.entry = std::move(entry);
    return u;
}

// Seven processes give six rows, since the two notes programs merge through their shared entry.
// The entry gives way in two cases: python3 keeps its pid row although it was launched from notes,
// and gnome-shell keeps the row of a known process.
TEST(AppGrouper, ProcessesOfOneDesktopEntryAreOneAppNamedByIt)
{
    const CatalogProfile& linuxCatalog = ProcessCatalog::linuxProfile();
    const AppEntry notes{.id = "lumbar-notes",
                         .path = "/usr/share/applications/lumbar-notes.desktop",
                         .name = "Lumbar Notes",
                         .icon = "lumbar-notes"};
    const AppEntry firefox{
        .id = "firefox-esr", .path = "/usr/share/applications/firefox-esr.desktop", .name = "Firefox ESR"};
    const AppEntry chat{.id = "org.example.Chat",
                        .path = "/x/org.example.Chat.desktop",
                        .name = "Chat",
                        .category = AppCategory::communication};
    const AppEntry shell{.id = "org.gnome.Shell", .path = "/x/org.gnome.Shell.desktop", .name = "GNOME Shell"};
    const std::vector<ProcessUsage> input = {
        launched(1, "notes", "/opt/notes/notes", notes, 100),
        launched(2, "notes-helper", "/opt/notes/helper", notes, 50),
        launched(3, "python3", "/usr/bin/python3", notes),
        launched(4, "firefox-esr", "/usr/lib/firefox-esr/firefox-esr", firefox),
        launched(5, "chatd", "/usr/bin/chatd", chat),
        launched(6, "gnome-shell", "/usr/bin/gnome-shell", shell),
        launched(7, "loner", "/usr/bin/loner", std::nullopt),
    };
    const auto rows = byID(AppGrouper::group(input, noIdentifier, linuxCatalog));
    struct Expected {
        std::string key, name, detail;
        AppCategory category;
        int processes;
    };
    const Expected expected[] = {
        {"app:lumbar-notes", "Lumbar Notes", "lumbar-notes", AppCategory::other, 2},
        {"pid:3", "python3", "python3", AppCategory::developer, 1},
        // No category of its own: the catalogue knows the program's name.
        {"app:firefox-esr", "Firefox ESR", "firefox-esr", AppCategory::browsers, 1},
        {"app:org.example.Chat", "Chat", "org.example.Chat", AppCategory::communication, 1},
        // A known process keeps the catalogue's name and explanation.
        {"proc:gnome-shell", "GNOME desktop", "gnome-shell", AppCategory::system, 1},
        {"proc:loner", "loner", "/usr/bin/loner", AppCategory::other, 1},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (const Expected& e : expected) {
        // Stops the test before at(), which would throw for a missing key. Together with the size
        // check above, finding all six keys also proves that there are no other rows.
        ASSERT_TRUE(rows.contains(e.key)) << e.key;
        const AppUsage& row = rows.at(e.key);
        EXPECT_EQ(row.name, e.name) << e.key;
        EXPECT_EQ(row.detail, e.detail) << e.key;
        EXPECT_EQ(row.category, e.category) << e.key;
        EXPECT_EQ(row.processCount, e.processes) << e.key;
        // An identifier comes with the desktop entry's row: gnome-shell and python3 carry an entry
        // too, but their rows are keyed otherwise and have none.
        EXPECT_EQ(row.bundleIdentifier.has_value(), e.key.starts_with("app:")) << e.key;
    }
    EXPECT_EQ(rows.at("app:lumbar-notes").bundlePath, notes.path);
    EXPECT_FALSE(rows.at("app:lumbar-notes").workingDirectory);
    // The key worked out from a single sample must match the id of the row that grouping put it
    // in, so that a row can be found again from one of its processes.
    for (const ProcessUsage& u : input)
        EXPECT_TRUE(rows.contains(AppGrouper::key(u.sample, linuxCatalog))) << u.sample.name;
}

}  // namespace
}  // namespace lumetry
