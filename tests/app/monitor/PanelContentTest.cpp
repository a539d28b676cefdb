/*
 * Feeds PanelContent::make fixed snapshots, verdicts, quit results and history messages, and
 * checks the texts, rows and rings that come back. The helpers build that input: the verdict lists
 * contributors by app id, and the snapshot says which of those apps are still running and with
 * what pids. Tests vary the health of memory and CPU, while the other resources stay ok. The
 * strings of BatteryText are checked apart from the panel.
 */
#include <gtest/gtest.h>

#include "app/monitor/PanelContent.h"

using namespace lumetry;

namespace {

// Passed to make as our own pid and held by the app "me" in snapshotOf, so the two must stay the
// same for the quit test to mean anything.
constexpr std::int32_t ownPID = 777;

// Puts the resource's name into each text, so an expected "reason cpu" proves which resource the
// panel took it from.
ResourceVerdict panelVerdict(Resource r, Health h, std::vector<std::string> ids = {},
                             std::vector<std::string> advice = {})
{
    ResourceVerdict v{.resource = r,
                      .health = h,
                      .headline = "headline " + std::string(rawValue(r)),
                      .shortStatus = "status " + std::string(rawValue(r)),
                      .reason = "reason " + std::string(rawValue(r)),
                      .advice = std::move(advice)};
    for (const std::string& id : ids) v.contributors.push_back({.appID = id, .name = "name " + id, .value = "1 GB"});
    return v;
}

// Memory has three contributors and CPU two, so the row count also tells which resource leads.
// Memory alone carries advice.
Verdict verdictOf(Health memory, Health cpu)
{
    return Verdict{
        .resources = {panelVerdict(Resource::memory, memory, {"a", "b", "c"}, {"Close tabs.", "Quit one."}),
                      panelVerdict(Resource::cpu, cpu, {"b", "me"}), panelVerdict(Resource::diskSpace, Health::ok),
                      panelVerdict(Resource::diskActivity, Health::ok), panelVerdict(Resource::heat, Health::ok)}};
}

Snapshot snapshotOf()
{
    Snapshot s;
    s.memory.totalBytes = 100;
    s.memory.usedBytes = 50;
    s.cpu.busyFraction = 0.25;
    // The verdict still rates heat as ok, so this entry is what leaves its ring without a
    // fraction.
    s.unavailable = {Resource::heat};
    auto app = [](std::string id, std::vector<std::int32_t> pids) {
        return AppUsage{.id = id, .name = "name " + id, .pids = std::move(pids)};
    };
    s.apps = {app("a", {10}), app("b", {11}), app("me", {ownPID})};  // "c" has left
    return s;
}

}  // namespace

TEST(PanelContentTest, BeforeTheFirstVerdict)
{
    const PanelContent c = PanelContent::make(std::nullopt, std::nullopt, std::nullopt, ownPID);
    EXPECT_EQ(c.status, "Reading…");
    EXPECT_FALSE(c.health);
    EXPECT_TRUE(c.reading);
    EXPECT_TRUE(c.rings.empty());
    // A verdict without a snapshot still reads.
    EXPECT_TRUE(PanelContent::make(std::nullopt, verdictOf(Health::ok, Health::ok), std::nullopt, ownPID).reading);
}

TEST(PanelContentTest, HealthyMacSpeaksOfMemory)
{
    // With nothing wrong, memory still supplies the reason, rows and advice, but status and
    // headline are general words, not memory's own texts.
    const PanelContent c = PanelContent::make(snapshotOf(), verdictOf(Health::ok, Health::ok), std::nullopt, ownPID);
    EXPECT_EQ(c.health, Health::ok);
    EXPECT_EQ(c.status, "Healthy");
    EXPECT_EQ(c.headline, "Your computer is running fine");
    EXPECT_EQ(c.reason, "reason memory");
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.rows[0].dot, std::nullopt);
    EXPECT_EQ(c.advice, "Close tabs. Quit one.");
    // Five resources give four rings, with a single one for disk. The size is asserted first
    // because the lines below index into the list.
    ASSERT_EQ(c.rings.size(), 4u);
    const std::vector<std::string> titles{c.rings[0].title, c.rings[1].title, c.rings[2].title, c.rings[3].title};
    EXPECT_EQ(titles, (std::vector<std::string>{"Memory", "CPU", "Disk", "Heat"}));
    // 50 of 100 bytes. This and 0.25 are exact in binary, so plain equality holds.
    EXPECT_EQ(c.rings[0].fraction, 0.5);
    EXPECT_EQ(c.rings[1].fraction, 0.25);
    EXPECT_FALSE(c.rings[3].fraction);  // heat unavailable
}

TEST(PanelContentTest, LeadProblemColoursOnlyItsFirstRow)
{
    // Strain must take over the panel just as a problem does, each with its own colour on the dot
    // and ring.
    for (Health h : {Health::strain, Health::problem}) {
        const PanelContent c = PanelContent::make(snapshotOf(), verdictOf(Health::ok, h), std::nullopt, ownPID);
        EXPECT_EQ(c.status, "status cpu");
        EXPECT_EQ(c.headline, "headline cpu");
        EXPECT_EQ(c.reason, "reason cpu");
        ASSERT_EQ(c.rows.size(), 2u);
        EXPECT_EQ(c.rows[0].dot, h);
        EXPECT_EQ(c.rows[1].dot, std::nullopt);
        EXPECT_FALSE(c.advice);  // the cpu verdict has none
        EXPECT_EQ(c.rings[1].health, h);
    }
}

TEST(PanelContentTest, QuitOnlyForAppsStillRunningThatMayBeQuit)
{
    const PanelContent c =
        PanelContent::make(snapshotOf(), verdictOf(Health::problem, Health::ok), std::nullopt, ownPID);
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_TRUE(c.rows[0].quittable);
    EXPECT_EQ(c.rows[0].quittable->pids, std::vector<std::int32_t>{10});
    EXPECT_FALSE(c.rows[2].quittable);  // "c" has left the snapshot
    // Now CPU leads and row 1 is "me": it is in the snapshot, but its pid 777 is ownPID.
    const PanelContent cpu =
        PanelContent::make(snapshotOf(), verdictOf(Health::ok, Health::problem), std::nullopt, ownPID);
    EXPECT_FALSE(cpu.rows[1].quittable);  // ourselves
}

TEST(PanelContentTest, OutcomeBatteryAndTips)
{
    Snapshot s = snapshotOf();
    s.battery = BatteryReading{.percent = 80, .onBattery = false};
    Verdict v = verdictOf(Health::ok, Health::ok);
    v.tips = {Tip::lowPowerMode()};
    PanelContent c = PanelContent::make(s, v, AppQuitter::Result{"x", "Quit X, freeing about 1 MB.", false}, ownPID);
    ASSERT_TRUE(c.outcome);
    EXPECT_EQ(c.outcome->message, "Quit X, freeing about 1 MB.");
    EXPECT_FALSE(c.battery);  // on mains, even with a reading
    EXPECT_EQ(c.tips.size(), 1u);
    // Only the power source changes, the reading stays at 80 percent, so onBattery alone decides
    // whether the panel shows the battery.
    s.battery->onBattery = true;
    c = PanelContent::make(s, v, std::nullopt, ownPID);
    EXPECT_TRUE(c.battery);
    EXPECT_FALSE(c.outcome);
}

// Once history has stopped the panel says so in the History screen's words,
// with the recorder's text beneath, before the first reading as after it;
// while it works it says nothing of it.
TEST(PanelContentTest, HistoryThatHasStoppedIsSaidAsTheHistoryScreenSaysIt)
{
    struct Case {
        const char* what;
        std::optional<Snapshot> snapshot;
        std::optional<Verdict> verdict;
    } cases[] = {
        {"reading", std::nullopt, std::nullopt},
        {"with a verdict", snapshotOf(), verdictOf(Health::ok, Health::problem)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Expected back unchanged as the detail, while title and message are fixed words.
        const std::string why = "History's log, /home/u/.local/share/Lumetry/history.sqlite-wal, can't be used (it is "
                                "not a plain file); remove it and start Lumetry again";
        const PanelContent stopped = PanelContent::make(c.snapshot, c.verdict, std::nullopt, ownPID, why);
        ASSERT_TRUE(stopped.history);
        EXPECT_EQ(stopped.history->icon, "exclamationmark.triangle");
        EXPECT_EQ(stopped.history->title, "History isn't available");
        EXPECT_EQ(stopped.history->message,
                  "Lumetry can't open its history file, so nothing is being kept. Monitor and the tray still work.");
        EXPECT_EQ(stopped.history->detail, why);
        EXPECT_FALSE(PanelContent::make(c.snapshot, c.verdict, std::nullopt, ownPID, std::nullopt).history);
    }
}

TEST(PanelContentTest, BatteryTexts)
{
    // 95 minutes split into 1 h and 35 min.
    EXPECT_EQ(BatteryText::status({.percent = 83, .onBattery = true, .minutesLeft = 95}), "83% · 1 h 35 min left");
    // No estimate drops the dot and the time.
    EXPECT_EQ(BatteryText::status({.percent = 83, .onBattery = true}), "83%");
    // A whole hour leaves out the minutes.
    EXPECT_EQ(BatteryText::status({.percent = 50, .onBattery = true, .minutesLeft = 60}), "50% · 1 h left");
    // Zero is an estimate too, unlike a missing one, so the time is still written.
    EXPECT_EQ(BatteryText::status({.percent = 5, .onBattery = true, .minutesLeft = 0}), "5% · 0 s left");
    EXPECT_EQ(BatteryText::heading(std::nullopt), "Most energy");
    EXPECT_EQ(BatteryText::heading("14:05"), "Most energy since 14:05");
}
