/*
 * Checks the wording and the small decisions behind the monitor's list: captions, detail lines,
 * monograms, highlights, which app is selected and which may be quit. Each function is called
 * directly with hand-made snapshots and verdicts, so no window or model is needed. The selection
 * tests build on each other: effectiveSelection settles which app counts as selected, and
 * shownSelection also drops it when the search hides it.
 */
#include <gtest/gtest.h>

#include "app/monitor/MonitorText.h"

using namespace lumetry;

namespace {

// Every app made here has the single pid 100, whatever its process count. The quit menu test
// relies on that number to stand for our own process.
AppUsage app(std::string id, std::string name = "App", int processes = 1)
{
    return AppUsage{.id = id, .name = std::move(name), .detail = "detail", .processCount = processes, .pids = {100}};
}

// The ids keep their order as contributors, and an empty list gives a resource that no app is
// blamed for.
ResourceVerdict rv(Resource r, Health h, std::vector<std::string> ids)
{
    ResourceVerdict v{.resource = r, .health = h};
    for (const std::string& id : ids) v.contributors.push_back({.appID = id, .name = id, .value = "1"});
    return v;
}

}  // namespace

// Processes are summed over the apps, 1 + 4 = 5, and zero takes the plural. Sorting by energy
// replaces the counts with a note on the unit.
TEST(MonitorTextTest, CaptionCountsEveryAppOfTheSnapshot)
{
    Snapshot s;
    EXPECT_EQ(MonitorText::caption(MonitorSort::memory, s), "0 apps · 0 processes");
    s.apps = {app("a", "A", 1)};
    EXPECT_EQ(MonitorText::caption(MonitorSort::cpu, s), "1 app · 1 process");
    s.apps.push_back(app("b", "B", 4));
    EXPECT_EQ(MonitorText::caption(MonitorSort::disk, s), "2 apps · 5 processes");
    EXPECT_EQ(MonitorText::caption(MonitorSort::energy, s), "Energy impact. One busy core is 100.");
    EXPECT_EQ(MonitorText::processCount(1), "1 process");
    EXPECT_EQ(MonitorText::processCount(0), "0 processes");
}

// Three conditions must hold together: sorting by memory, a search that is entirely empty, and
// more than zero bytes left over.
TEST(MonitorTextTest, RemainderOnlyForThePlainMemoryList)
{
    EXPECT_TRUE(MonitorText::showsRemainder(MonitorSort::memory, "", 1));
    EXPECT_FALSE(MonitorText::showsRemainder(MonitorSort::memory, "", 0));
    EXPECT_FALSE(MonitorText::showsRemainder(MonitorSort::memory, "  ", 1));  // spaces hide it too
    EXPECT_FALSE(MonitorText::showsRemainder(MonitorSort::cpu, "", 1));
    EXPECT_FALSE(MonitorText::showsRemainder(MonitorSort::energy, "", 1));
    // The search is quoted as typed, with its leading space and markup characters kept.
    EXPECT_EQ(MonitorText::noMatch(" <b>x"), "No app matches “ <b>x”");
}

// The line joins the detail, the process count when above one, and the working directory when it
// lies in the home folder, shortened to "~". A trailing slash on the home path makes no
// difference.
TEST(MonitorTextTest, DetailLine)
{
    AppUsage tool = app("pid:1", "node", 3);
    tool.detail = "node server.js";
    tool.workingDirectory = "/home/me/code/site";
    EXPECT_EQ(MonitorText::detailLine(tool, "/home/me"), "node server.js · 3 processes · ~/code/site");
    EXPECT_EQ(MonitorText::detailLine(tool, "/home/me/"), "node server.js · 3 processes · ~/code/site");

    struct Case {
        std::optional<std::string> dir;
        bool bundle;
        int processes;
        std::string expected;
    } cases[] = {
        {"/home/me", false, 1, "detail · ~"},
        {"/home/meadow/x", false, 1, "detail"},  // another user's home that only starts alike
        {"/srv/x", false, 2, "detail · 2 processes"},
        {"/home/me/x", true, 1, "detail"},  // an app bundle never shows its folder
        {std::nullopt, false, 1, "detail"},
    };
    // The prefix must end at a folder boundary: "/home/me" itself becomes "~", while
    // "/home/meadow/x" is left out although it begins with the same characters. A folder outside
    // home, such as "/srv/x", is left out too.
    for (const Case& c : cases) {
        AppUsage a = app("x", "X", c.processes);
        a.workingDirectory = c.dir;
        if (c.bundle) a.bundlePath = "/opt/X.app";
        EXPECT_EQ(MonitorText::detailLine(a, "/home/me"), c.expected) << c.dir.value_or("none");
    }
}

// The first whole character counts, not the first byte: "é" takes two bytes in UTF-8, and "𝔸"
// takes four there and a surrogate pair in UTF-16, so cutting by unit would give a broken letter.
// An empty name falls back to "?".
TEST(MonitorTextTest, Monogram)
{
    EXPECT_EQ(MonitorText::monogram(""), "?");
    EXPECT_EQ(MonitorText::monogram("firefox"), "F");
    EXPECT_EQ(MonitorText::monogram("émacs"), "É");
    EXPECT_EQ(MonitorText::monogram("𝔸pp"), "𝔸");
}

TEST(MonitorTextTest, HighlightsTheWorstHealthAnAppLeads)
{
    // App a appears under strain and under problem and keeps the worse one. App c is only under a
    // healthy resource, so it gets no entry, and the problem without contributors marks nobody.
    Verdict v{.resources = {rv(Resource::memory, Health::strain, {"a", "b"}), rv(Resource::cpu, Health::problem, {"a"}),
                            rv(Resource::diskSpace, Health::ok, {"c"}), rv(Resource::diskActivity, Health::problem, {}),
                            rv(Resource::heat, Health::strain, {"b"})}};
    const auto marks = MonitorText::highlights(v);
    EXPECT_EQ(marks, (std::map<std::string, Health>{{"a", Health::problem}, {"b", Health::strain}}));
}

// The choice falls through in order: the user's pick if the snapshot still has it, then the first
// contributor of the lead problem, then the first app. Without a snapshot, or with an empty one,
// there is no selection.
TEST(MonitorTextTest, EffectiveSelection)
{
    Snapshot s;
    s.apps = {app("first"), app("lead"), app("picked")};
    const Verdict calm{.resources = {rv(Resource::memory, Health::ok, {"picked"})}};
    // The healthy memory entry comes first, yet its app x must not be chosen: the lead is the
    // resource in trouble.
    const Verdict slow{
        .resources = {rv(Resource::memory, Health::ok, {"x"}), rv(Resource::cpu, Health::problem, {"lead"})}};
    EXPECT_EQ(MonitorText::effectiveSelection(std::nullopt, slow, "picked"), std::nullopt);
    EXPECT_EQ(MonitorText::effectiveSelection(s, slow, "picked"), "picked");
    EXPECT_EQ(MonitorText::effectiveSelection(s, slow, "gone"), "lead");
    EXPECT_EQ(MonitorText::effectiveSelection(s, slow, std::nullopt), "lead");
    // A healthy resource gives no lead, so its contributor "picked" is passed over for the first
    // app in the snapshot.
    EXPECT_EQ(MonitorText::effectiveSelection(s, calm, "gone"), "first");
    EXPECT_EQ(MonitorText::effectiveSelection(s, std::nullopt, std::nullopt), "first");
    EXPECT_EQ(MonitorText::effectiveSelection(Snapshot{}, calm, std::nullopt), std::nullopt);
}

// The details follow the list: an app the search hides is shown as no
// selection, whether the user picked it or it stands in for the lead problem,
// and the same pick shows again once the search lists it.
TEST(MonitorTextTest, ShownSelectionIsNoneWhileTheSearchHidesIt)
{
    Snapshot s;
    // Ids and names differ, so a search that matches is seen to work on the name or the detail.
    s.apps = {app("first", "Files"), app("lead", "Chromium"), app("picked", "Slack")};
    s.apps[2].detail = "com.slack.Slack";
    const Verdict slow{.resources = {rv(Resource::cpu, Health::problem, {"lead"})}};
    struct Case {
        std::optional<std::string> picked;
        std::string search;
        std::optional<std::string> shown;
    };
    // The selection is settled before the search is applied. For "gone" with "slack", the missing
    // pick becomes the lead, Chromium, which the search hides; the result is none, although Slack
    // itself is listed. "slack x" is matched as one piece of text, not word by word.
    for (const Case& c : std::initializer_list<Case>{
             {"picked", "", "picked"},
             {"picked", "   ", "picked"},        // only spaces: the list shows every app
             {"picked", "SLA", "picked"},        // any case
             {"picked", "com.slack", "picked"},  // in the detail
             {"picked", "chrom", std::nullopt},
             {"picked", "slack x", std::nullopt},
             {std::nullopt, "chrom", "lead"},
             {std::nullopt, "files", std::nullopt},  // the lead stands in for no pick, and is hidden
             {"gone", "slack", std::nullopt},        // a pick that quit: the lead, hidden
         }) {
        EXPECT_EQ(MonitorText::shownSelection(s, slow, c.picked, c.search), c.shown)
            << c.picked.value_or("none") << " / \"" << c.search << "\"";
    }
    EXPECT_EQ(MonitorText::shownSelection(std::nullopt, slow, "picked", ""), std::nullopt);
}

// The menu is empty for our own process, for system apps, and for a desktop shell known by its
// name.
TEST(MonitorTextTest, QuitMenuOnlyForAppsThatMayBeQuit)
{
    AppUsage a = app("x", "Firefox");
    // 1234 stands for our own pid and differs from the app's 100, so both entries are offered. The
    // flag is true only for the forced one.
    EXPECT_EQ(MonitorText::quitMenu(a, 1234),
              (std::vector<MonitorText::MenuEntry>{{"Quit Firefox", false}, {"Force quit Firefox", true}}));
    EXPECT_TRUE(MonitorText::quitMenu(a, 100).empty());  // ourselves
    a.category = AppCategory::system;
    EXPECT_TRUE(MonitorText::quitMenu(a, 1234).empty());
    // A fresh app drops the system category set above, so here the name alone empties the menu.
    a = app("y", "gnome-shell");
    EXPECT_TRUE(MonitorText::quitMenu(a, 1234).empty());
    a.pids.clear();
    EXPECT_TRUE(MonitorText::quitMenu(a, 1234).empty());
}
