/*
 * Checks the wording that Diagnoser and Advice produce from a window of snapshots and a map of
 * health levels. The health is handed in, not worked out from the readings, so a test can ask for
 * any text with the same steady numbers; the readings only fill in the figures and the app names.
 * The verdict then picks one resource to lead, ranks the apps behind each resource and adds
 * advice. The last tests call the advice and tip texts directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/health/Advice.h"
#include "core/health/Diagnoser.h"

namespace lumetry {
namespace {

// Memory texts count in these units, so 3 of them read "3.0 GB". Disk texts use powers of ten:
// 40,000,000,000 bytes read "40.0 GB".
constexpr std::uint64_t GiB = 1'073'741'824;

// The process count is set apart from the pid list, which holds one pid whatever the count. Texts
// such as "3 processes" therefore follow the count.
AppUsage app(std::string id, std::string name, std::uint64_t footprint, double cores, double disk = 0,
             AppCategory category = AppCategory::other, int processes = 1)
{
    return AppUsage{.id = std::move(id),
                    .name = std::move(name),
                    .category = category,
                    .processCount = processes,
                    .footprintBytes = footprint,
                    .cpuCores = cores,
                    .diskBytesPerSecond = disk,
                    .pids = {1}};
}

// 60 s of steady readings: 8 cores 45 % busy, 16 GiB with 6 GiB used, 40 of 500 GB free, 2.5 MB/s disk.
SnapshotWindow steady(const std::function<void(Snapshot&)>& change = {})
{
    // 30 snapshots of 2 s each fill the 60 s averaging window, and the span of 600 keeps them all.
    SnapshotWindow w(600);
    for (int i = 0; i < 30; ++i) {
        Snapshot s{.timestamp = Date{1000.0 + 2 * i}, .interval = 2};
        s.memory = MemoryReading{.totalBytes = 16 * GiB, .usedBytes = 6 * GiB};
        s.cpu = CPUReading{.busyFraction = 0.45, .coreCount = 8};
        s.disk =
            DiskReading{.freeBytes = 40'000'000'000, .totalBytes = 500'000'000'000, .readBytesPerSecond = 2'500'000};
        // Alpha leads in memory and CPU, Beta in disk traffic, and Gamma is tiny in memory, so the
        // tests can tell by which measure the apps were ranked.
        s.apps = {app("app:/A.app", "Alpha", 3 * GiB, 1.5, 1'000'000, AppCategory::browsers, 3),
                  app("proc:b", "Beta", GiB, 0.2, 2'000'000), app("proc:c", "Gamma", 100, 0.1)};
        // Runs after the steady values are set and before the snapshot is stored, so it can
        // override any of them, in all 30 snapshots alike.
        if (change) change(s);
        w.append(s);
    }
    return w;
}

struct TextCase {
    Resource resource;
    Health health;
    std::string headline, shortStatus, reason;
};

TEST(Verdict, TextsForEachResourceAndHealth)
{
    // The sentences follow the health passed in, even where the numbers don't match it: 45% busy
    // is reported as maxed out, and 40 of 500 GB, which is 8%, as less than 5%. The disk rate of
    // 2.5 MB/s is written as 2.
    const std::vector<TextCase> cases{
        {Resource::memory, Health::problem, "Your computer is slow because memory is full", "Memory full",
         "Apps want more than your 16 GB, so Linux keeps moving data to disk and back. That's the stutter."},
        {Resource::memory, Health::strain, "Memory is getting tight", "Memory tight",
         "Linux is compressing memory to make room. Opening more apps will start the stutter."},
        {Resource::memory, Health::ok, "Memory is fine", "Healthy", "6.0 GB of 16 GB in use."},
        {Resource::cpu, Health::problem, "Your computer is slow because the CPU is maxed out", "CPU maxed",
         "45% busy across all 8 cores over the last minute."},
        {Resource::cpu, Health::strain, "The CPU is busy", "CPU busy", "45% busy across 8 cores over the last minute."},
        {Resource::cpu, Health::ok, "CPU is fine", "Healthy", "45% busy across 8 cores."},
        {Resource::diskSpace, Health::problem, "Your disk is almost full", "Disk almost full",
         "Only 40.0 GB free, less than 5% of your disk. Linux slows down when the disk is this full."},
        {Resource::diskSpace, Health::strain, "Disk space is running low", "Disk space low",
         "40.0 GB free of 500 GB. Linux needs free space to move memory to disk and to update."},
        {Resource::diskSpace, Health::ok, "Disk space is fine", "Healthy", "40.0 GB free of 500 GB."},
        {Resource::diskActivity, Health::problem, "The disk is very busy", "Disk busy",
         "2 MB/s of reading and writing over the last minute."},
        {Resource::diskActivity, Health::strain, "The disk is very busy", "Disk busy",
         "2 MB/s of reading and writing over the last minute."},
        {Resource::diskActivity, Health::ok, "Disk activity is normal", "Healthy", "2 MB/s of reading and writing."},
        {Resource::heat, Health::problem, "Your computer is very hot and running much slower", "Very hot",
         "Linux is holding back hard to cool down."},
        {Resource::heat, Health::strain, "Your computer is hot and slowing itself down", "Hot",
         "Linux lowers speed to cool down."},
        {Resource::heat, Health::ok, "Temperature is normal", "Healthy", "No slowdown from heat."},
    };
    const SnapshotWindow w = steady();
    for (const TextCase& c : cases) {
        // Only the resource under test is in the map. The others count as ok and can't change its
        // text.
        const auto v = Diagnoser{}.verdict(w, {{c.resource, c.health}});
        ASSERT_TRUE(v);
        const ResourceVerdict r = *v->resource(c.resource);
        const std::string what = std::string(rawValue(c.resource)) + " " + std::string(label(c.health));
        EXPECT_EQ(r.health, c.health) << what;
        EXPECT_EQ(r.headline, c.headline) << what;
        EXPECT_EQ(r.shortStatus, c.shortStatus) << what;
        EXPECT_EQ(r.reason, c.reason) << what;
        // Advice appears exactly when something is wrong: an ok resource has none, and strain and
        // problem have at least one line.
        EXPECT_EQ(r.advice.empty(), c.health == Health::ok) << what;
    }
}

TEST(Verdict, DiskSpaceProblemBelowTenGigabytes)
{
    const auto v = Diagnoser{}.verdict(steady([](Snapshot& s) {
                                           s.disk.freeBytes = 9'000'000'000;
                                           s.disk.totalBytes = 1'000'000'000'000;
                                       }),
                                       {{Resource::diskSpace, Health::problem}});
    // 9 GB of 1000 GB is under both limits, 5% and 10 GB. The fixed amount decides the wording
    // here, while the 40 GB case in the table gets the percentage.
    EXPECT_EQ(v->resource(Resource::diskSpace)->reason,
              "Only 9.0 GB free. Below 10 GB, Linux slows down and updates fail.");
    EXPECT_EQ(v->resource(Resource::diskSpace)->advice,
              std::vector<std::string>{"Empty the Trash and delete big files you don't need."});
}

TEST(Verdict, OverallLeadAndRoles)
{
    const SnapshotWindow w = steady();
    // Both are equally bad, so this shows the tie: memory leads, and its headline becomes the
    // headline of the whole verdict.
    auto v = Diagnoser{}.verdict(w, {{Resource::memory, Health::problem}, {Resource::cpu, Health::problem}});
    EXPECT_EQ(v->overall(), Health::problem);
    EXPECT_EQ(v->lead()->resource, Resource::memory);
    EXPECT_EQ(v->headline(), "Your computer is slow because memory is full");

    v = Diagnoser{}.verdict(w, {});
    // With nothing wrong there is no lead, so callers must check it before using it. The headline
    // and status still have texts of their own.
    EXPECT_FALSE(v->lead());
    EXPECT_EQ(v->headline(), "Your computer is running fine");
    EXPECT_EQ(v->shortStatus(), "Healthy");
    EXPECT_EQ(v->resource(Resource::heat)->health, Health::ok);  // missing counts as ok
    EXPECT_FALSE(v->role("app:/A.app"));

    v = Diagnoser{}.verdict(w, {{Resource::memory, Health::strain}});
    EXPECT_EQ(v->role("app:/A.app"), (AppRole{"Using the most memory", Health::strain}));
    // Beta is second in memory, and only the top app gets a role.
    EXPECT_FALSE(v->role("proc:b"));

    v = Diagnoser{}.verdict(w, {{Resource::heat, Health::problem}});
    // Heat has no measure per app, so the role goes to the top CPU app but carries the health of
    // the heat reading.
    EXPECT_EQ(v->role("app:/A.app"), (AppRole{"Using the most CPU", Health::problem}));
}

TEST(Verdict, UnavailableResourceCannotLead)
{
    // The map says strain, yet the missing reading wins: the resource is shown as ok with its own
    // texts and can't become the lead.
    auto v = Diagnoser{}.verdict(steady([](Snapshot& s) { s.unavailable = {Resource::diskActivity}; }),
                                 {{Resource::diskActivity, Health::strain}});
    const ResourceVerdict r = *v->resource(Resource::diskActivity);
    // Comparing the whole struct also checks that the contributors and advice are left empty,
    // since they are not set here.
    EXPECT_EQ(r, (ResourceVerdict{.resource = Resource::diskActivity,
                                  .health = Health::ok,
                                  .headline = "Disk activity reading unavailable",
                                  .shortStatus = "Unavailable",
                                  .reason = "Linux didn't return this reading."}));
    EXPECT_FALSE(v->lead());
}

TEST(Verdict, ContributorsAndAdvice)
{
    auto v = Diagnoser{}.verdict(steady(), {{Resource::memory, Health::problem}, {Resource::cpu, Health::problem}});
    const ResourceVerdict mem = *v->resource(Resource::memory);
    // Even Gamma with its 100 bytes is listed, as there is no lower limit for contributors in a
    // window with three apps.
    ASSERT_EQ(mem.contributors.size(), 3u);
    EXPECT_EQ(mem.contributors[0], (Contributor{"app:/A.app", "Alpha", "3.0 GB", "3 processes"}));
    // Beta has a single process, so there is no count to show.
    EXPECT_FALSE(mem.contributors[1].detail);
    // The second app holds exactly 1 GiB: it gets a line too.
    EXPECT_EQ(mem.advice,
              (std::vector<std::string>{"Close Alpha tabs you don't need.", "Quit Beta if it's not in use."}));

    const ResourceVerdict cpu = *v->resource(Resource::cpu);
    // 1.5 / 8 is 18.75%, rounded. The share is of the whole machine, not of one core.
    EXPECT_EQ(cpu.contributors[0].value, "19%");  // 1.5 cores of 8
    EXPECT_EQ(cpu.advice, std::vector<std::string>{"Quit Alpha if it's not doing something you need."});

    // One byte under 1 GiB is enough to lose the second line, so the limit includes 1 GiB itself.
    v = Diagnoser{}.verdict(steady([](Snapshot& s) { s.apps[1].footprintBytes = GiB - 1; }),
                            {{Resource::memory, Health::problem}});
    EXPECT_EQ(v->resource(Resource::memory)->advice.size(), 1u);

    // Without apps the memory and CPU advice has nobody to name and stays empty. Disk activity and
    // heat fall back on general sentences, so they still say something.
    v = Diagnoser{}.verdict(steady([](Snapshot& s) { s.apps.clear(); }), {{Resource::memory, Health::problem},
                                                                          {Resource::cpu, Health::problem},
                                                                          {Resource::diskActivity, Health::strain},
                                                                          {Resource::heat, Health::strain}});
    for (const ResourceVerdict& r : v->resources) EXPECT_TRUE(r.contributors.empty());
    EXPECT_TRUE(v->resource(Resource::memory)->advice.empty());
    EXPECT_TRUE(v->resource(Resource::cpu)->advice.empty());
    EXPECT_EQ(v->resource(Resource::diskActivity)->advice,
              std::vector<std::string>{"This usually settles on its own."});
    EXPECT_EQ(v->resource(Resource::heat)->advice,
              std::vector<std::string>{"Close heavy apps and keep the vents clear."});
}

TEST(Verdict, CPUHogWording)
{
    SnapshotWindow w(600);
    // 150 snapshots of 2 s make 300 s, the default length of time for calling a single app a CPU
    // hog.
    for (int i = 0; i < 150; ++i) {
        // 30% busy is well under the default limit of 0.7 for strain, so the whole machine isn't
        // what is reported here.
        Snapshot s{.timestamp = Date{1000.0 + 2 * i}, .interval = 2, .cpu = {.busyFraction = 0.3, .coreCount = 8}};
        s.apps = {app("proc:top", "Top", 1, 2.0), app("proc:ex", "Example", 1, 1.0)};
        // Over the window Top averages (149 × 2.0 + 0.5) / 150 = 1.99 cores, far more than
        // Example. Example is the one that holds a full core in all 150 snapshots, the newest
        // included, and it is the one named.
        if (i == 149) s.apps[0].cpuCores = 0.5;  // the hog is not the top CPU app everywhere
        w.append(s);
    }
    auto v = Diagnoser{}.verdict(w, {{Resource::cpu, Health::strain}});
    const ResourceVerdict cpu = *v->resource(Resource::cpu);
    EXPECT_EQ(cpu.headline, "One app is keeping the CPU busy");
    EXPECT_EQ(cpu.reason, "Example has used a full core for over 5 minutes.");
    EXPECT_EQ(cpu.advice, std::vector<std::string>{"Quit Example if it's not doing something you need."});

    // At problem level the reason goes back to the whole machine, but the advice still names the
    // hog and not the top CPU app.
    v = Diagnoser{}.verdict(w, {{Resource::cpu, Health::problem}});
    EXPECT_EQ(v->resource(Resource::cpu)->reason, "30% busy across all 8 cores over the last minute.");
    EXPECT_EQ(v->resource(Resource::cpu)->advice,
              std::vector<std::string>{"Quit Example if it's not doing something you need."});
}

TEST(Verdict, DiskActivityWithoutMeasuredReadings)
{
    // Only the newest snapshot measured disk activity, and it covers no time.
    SnapshotWindow w(600);
    w.append(Snapshot{.timestamp = Date{0}, .interval = 2, .unavailable = {Resource::diskActivity}});
    // With no time covered, the average has nothing to divide by and must come out as 0, not NaN.
    w.append(Snapshot{.timestamp = Date{2}, .interval = 0});
    EXPECT_EQ(Diagnoser{}.verdict(w, {})->resource(Resource::diskActivity)->reason, "0 KB/s of reading and writing.");
}

TEST(Advice, AppLines)
{
    // This one and the next differ only in the process count. A browser with a single process is
    // told to quit, not to close tabs.
    AppUsage browser = app("app:/B.app", "Example", 2 * GiB, 0, 0, AppCategory::browsers, 3);
    AppUsage single = app("app:/B.app", "Example", 2 * GiB, 0, 0, AppCategory::browsers, 1);
    AppUsage known = app("proc:mds", "Spotlight", GiB, 0, 0, AppCategory::system);
    // This replaces the general sentence for a system app. In quitLine it follows "is part of the
    // system", while appHelp gives it alone.
    known.explanation = "Keeps the index.";
    AppUsage bare = app("proc:x", "Thing", GiB, 0, 0, AppCategory::system);
    EXPECT_EQ(Advice::quitLine(browser), "Close Example tabs you don't need.");
    EXPECT_EQ(Advice::quitLine(single), "Quit Example if it's not in use.");
    EXPECT_EQ(Advice::quitLine(known), "Spotlight is part of the system. Keeps the index.");
    EXPECT_EQ(Advice::systemLine(bare), "Thing is part of the system and usually settles on its own.");
    EXPECT_EQ(Advice::appHelp(known), "Keeps the index.");
    EXPECT_EQ(Advice::appHelp(bare), "Thing is part of the system and usually settles on its own.");
    // The amount to be freed is the app's footprint, 2 × 2^30 bytes. The hint about tabs comes
    // first and only for a browser with several processes.
    EXPECT_EQ(Advice::appHelp(browser), "Close tabs you don't need. Quitting Example would free about 2.0 GB.");
    EXPECT_EQ(Advice::appHelp(single), "Quitting Example would free about 2.0 GB.");
}

TEST(Tip, Texts)
{
    // The number is in days, unlike the uptime limit in Thresholds, which is in seconds.
    EXPECT_EQ(Tip::longUptime(14).text(), "On for 14 days. A restart clears memory that spilled to disk");
    // The argument is in bytes: 2 × 2^30 reads "2.0 GB", the same unit as the memory texts.
    EXPECT_EQ(Tip::idleSwap(2'147'483'648).text(),
              "2.0 GB of memory that spilled to disk is idle. Harmless now, and a restart clears it");
    EXPECT_EQ(Tip::lowPowerMode().text(), "Power saver is on, which caps speed");
    EXPECT_EQ(Tip::lowPowerMode().symbol(), "battery.25");
}

}  // namespace
}  // namespace lumetry
