/*
 * Checks the texts and sections InspectorContent builds for one app, without any widget. Each test
 * starts from the same fixed app and machine, changes one input at a time and compares the
 * resulting strings, badge, refusal or outcome exactly. The helpers return fresh values, so a
 * change made in one case doesn't reach the next.
 */
#include <gtest/gtest.h>

#include "app/monitor/InspectorContent.h"

using namespace lumetry;

namespace {

// Folder and explanation stay unset here, so the Sections test can show that their sections appear
// only once they are filled.
AppUsage sample()
{
    return AppUsage{.id = "app:x",
                    .name = "Editor",
                    .detail = "editor --wait",
                    .processCount = 2,
                    .footprintBytes = 2ull << 30,
                    .cpuCores = 1.5,
                    .pids = {10, 11}};
}

Snapshot machine()
{
    Snapshot s;
    s.memory.totalBytes = 16ull << 30;
    s.cpu.coreCount = 8;
    return s;
}

std::vector<std::string> titles(const InspectorContent& c)
{
    std::vector<std::string> t;
    for (const auto& s : c.sections) t.push_back(s.title);
    return t;
}

}  // namespace

TEST(InspectorContentTest, MemoryAndCpuTexts)
{
    // 2 of 16 GB is 12.5%, shown as 12%; 1.5 of 8 cores is 18.75%, shown as 19%.
    Snapshot s = machine();
    EXPECT_EQ(InspectorContent::memoryText(sample(), s), "2.0 GB · 12% of your 16 GB");
    EXPECT_EQ(InspectorContent::cpuText(sample(), s), "19% · about 1.5 cores");
    // The totals are still set, yet a resource listed as unavailable loses its percentage and
    // keeps the absolute figure.
    s.unavailable = {Resource::cpu, Resource::memory};
    EXPECT_EQ(InspectorContent::memoryText(sample(), s), "2.0 GB");
    EXPECT_EQ(InspectorContent::cpuText(sample(), s), "about 1.5 cores");
    s = machine();
    // With no total, memory drops its share; with no core count, CPU is measured against one core,
    // so 1.5 cores read 150%.
    s.memory.totalBytes = 0;
    s.cpu.coreCount = 0;
    EXPECT_EQ(InspectorContent::memoryText(sample(), s), "2.0 GB");
    EXPECT_EQ(InspectorContent::cpuText(sample(), s), "150% · about 1.5 cores");
}

TEST(InspectorContentTest, Sections)
{
    InspectorContent c =
        InspectorContent::make(sample(), machine(), std::nullopt, std::nullopt, 1, false, std::nullopt);
    EXPECT_EQ(titles(c), (std::vector<std::string>{"Memory", "CPU", "Processes", "What helps"}));
    EXPECT_EQ(c.sections[2].value, "2");
    EXPECT_EQ(c.sections[3].value, "Quitting Editor would free about 2.0 GB.");

    AppUsage a = sample();
    a.workingDirectory = "/home/me/<b>x";
    a.explanation = "Edits text.";
    c = InspectorContent::make(a, machine(), std::nullopt, std::nullopt, 1, false, std::nullopt);
    EXPECT_EQ(titles(c),
              (std::vector<std::string>{"Memory", "CPU", "Processes", "Folder", "What this means", "What helps"}));
    // Folder takes index 3, pushing the advice back, and the markup characters in the path come
    // through unchanged.
    EXPECT_EQ(c.sections[3], (InspectorContent::Section{"Folder", "/home/me/<b>x", true}));
}

TEST(InspectorContentTest, BadgeNeedsRoleAndHealth)
{
    const auto make = [](std::optional<std::string> role, std::optional<Health> health) {
        return InspectorContent::make(sample(), machine(), role, health, 1, false, std::nullopt).badge;
    };
    EXPECT_EQ(make("Using the most memory", Health::problem),
              (InspectorContent::Badge{"Using the most memory", Health::problem}));
    EXPECT_FALSE(make("Using the most memory", std::nullopt));
    EXPECT_FALSE(make(std::nullopt, Health::strain));
}

TEST(InspectorContentTest, ActionsFollowPolicyWorkAndResult)
{
    // 11 is among the sample's pids, so the app counts as Lumetry itself; the other calls pass 1,
    // which isn't.
    InspectorContent c =
        InspectorContent::make(sample(), machine(), std::nullopt, std::nullopt, 11, false, std::nullopt);
    EXPECT_EQ(c.refusal, "This is Lumetry. Use Quit Lumetry in its tray panel.");

    const AppQuitter::Result mine{"app:x", "Editor is still open. It may be asking about unsaved work.", true};
    const AppQuitter::Result other{"app:y", "Quit Other, freeing about 1 MB.", false};
    c = InspectorContent::make(sample(), machine(), std::nullopt, std::nullopt, 1, true, mine);
    EXPECT_FALSE(c.refusal);
    EXPECT_TRUE(c.quitting);
    EXPECT_EQ(c.outcome, (InspectorContent::Outcome{mine.message, true}));
    // This result carries the id app:y, so it must not show as the outcome for app:x.
    c = InspectorContent::make(sample(), machine(), std::nullopt, std::nullopt, 1, false, other);
    EXPECT_FALSE(c.outcome);
}
