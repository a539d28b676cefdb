/*
 * Builds made-up but repeatable readings and runs them through the same steps as real ones. For
 * each slot, a computed snapshot enters the window, the diagnoser rates it, the stabilizer turns
 * that into the displayed health, and the alert policy and rollup work from the displayed health
 * before the store is written. The day keys gathered on the way decide how many earlier days get
 * totals, so the timeline has to be recorded before those are written.
 */
#include "app/live/SampleHistory.h"

#include "core/base/Saturating.h"
#include "core/health/Diagnoser.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Stabilizer.h"
#include "core/history/AlertNotice.h"
#include "core/history/AlertPolicy.h"
#include "core/history/Lead.h"
#include "core/history/Rollup.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>

namespace lumetry::SampleHistory {

namespace {

// 24 hours of five-second slots: 86,400 / 5 = 17,280. The gap leaves out 540 slots, both ends
// included, which is 45 minutes of readings.
constexpr int slotCount = 17'280;
constexpr int gapFirst = 8'001;
constexpr int gapLast = 8'540;
constexpr double gib = 1'073'741'824.0;

bool between(int i, int low, int high) { return i >= low && i <= high; }

// The moment of local noon on a "YYYY-MM-DD" day, when the calendar has one.
std::optional<Date> noon(const std::string& key, const Calendar& calendar)
{
    std::vector<long long> numbers;
    std::stringstream pieces(key);
    for (std::string piece; std::getline(pieces, piece, '-');) {
        // Empty pieces are skipped, and a piece that isn't a number to its last character is
        // dropped. "2024-0x-05" therefore leaves two numbers and fails the count below.
        if (piece.empty()) continue;
        long long n = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        if (error == std::errc{} && end == piece.data() + piece.size()) numbers.push_back(n);
    }
    if (numbers.size() != 3 || numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year{static_cast<int>(numbers[0])}, month{static_cast<unsigned>(numbers[1])},
                             day{static_cast<unsigned>(numbers[2])}};
    // The range test above lets 30 February through; this one doesn't.
    if (!ymd.ok()) return std::nullopt;
    const double utcNoon = sys_days(ymd).time_since_epoch().count() * 86'400.0 + 43'200.0;
    // Shift by the zone's offset at that moment, read back through the calendar.
    const Calendar::Components c = calendar.components(Date{utcNoon});
    // The calendar's local reading is treated as if it were UTC, so its distance from utcNoon is
    // the zone's offset. At UTC+2, 12:00 UTC reads as 14:00, the offset is 7,200 seconds, and the
    // anchor becomes 10:00 UTC, which is local noon.
    const double local = sys_days(year{c.year} / c.month / c.day).time_since_epoch().count() * 86'400.0 +
                         c.hour * 3'600.0 + c.minute * 60.0 + c.second;
    const Date anchor{utcNoon - (local - utcNoon)};
    // Reading the anchor back proves it lies on the requested day. A date the zone skipped
    // altogether has no noon and gives none.
    const Calendar::Components got = calendar.components(anchor);
    if (got.year != numbers[0] || got.month != numbers[1] || got.day != numbers[2]) return std::nullopt;
    return anchor;
}

AppUsage app(std::string id, std::string name, std::string detail, AppCategory category,
             std::optional<std::string> bundlePath, std::optional<std::string> bundleIdentifier,
             std::optional<std::string> workingDirectory, int processCount, std::uint64_t footprint, double cores)
{
    return AppUsage{.id = std::move(id),
                    .name = std::move(name),
                    .detail = std::move(detail),
                    .category = category,
                    .bundlePath = std::move(bundlePath),
                    .bundleIdentifier = std::move(bundleIdentifier),
                    .workingDirectory = std::move(workingDirectory),
                    .processCount = processCount,
                    .footprintBytes = footprint,
                    .cpuCores = cores};
}

}  // namespace

// Everything except the timestamp is computed from i, with no random source or stored state, so
// slots can be asked for in any order.
Snapshot snapshot(int i, Date time)
{
    // One wave takes about 251 slots (2 pi times 40), or some 21 minutes, and keeps the ordinary
    // values from being flat.
    const double s = std::sin(i / 40.0);
    // The slow period is a ramp of 36 slots (3 minutes), a peak of 96 (8 minutes) and another ramp
    // of 36. The CPU burst comes later, lasts 16 slots (80 seconds) and doesn't overlap it.
    const bool ramp = between(i, 14'964, 14'999) || between(i, 15'096, 15'131);
    const bool peak = between(i, 15'000, 15'095);
    const bool burst = between(i, 16'500, 16'515);

    Snapshot snap{.timestamp = time, .interval = 5.0};
    // Used memory is 8.5 to 9.5 GiB of 16 in ordinary slots, about 79% on the ramps and 93% at the
    // peak. The ramps change only used memory and the pressure level; compression and swap move at
    // the peak alone.
    snap.memory = MemoryReading{
        .totalBytes = 17'179'869'184,
        .usedBytes = peak   ? 15'938'355'200
                     : ramp ? 13'631'488'000
                            : saturatingCast<std::uint64_t>((9.0 + 0.5 * s) * gib),
        .compressedBytes = peak ? 7'413'432'320ULL : 2'097'152'000ULL,
        .swapUsedBytes = peak ? 15'728'640'000ULL : 2'097'152'000ULL,
        .swapInBytesPerSecond = peak ? 5'000'000.0 : 0.0,
        .swapOutBytesPerSecond = peak ? 20'000'000.0 : 0.0,
        .pressureLevel = peak   ? 4
                         : ramp ? 2
                                : 1,
    };
    snap.cpu = CPUReading{.busyFraction = burst ? 1.0 : 0.2 + 0.08 * s, .coreCount = 8};
    snap.disk = DiskReading{.freeBytes = 18'439'610'368,
                            .totalBytes = 245'107'195'904,
                            .readBytesPerSecond = 2'000'000.0 + 500'000.0 * s,
                            .writeBytesPerSecond = 600'000.0};
    snap.thermal = ThermalLevel::nominal;
    snap.lowPowerMode = false;
    // Uptime follows the slot number, so it also advances across the gap, which then reads as
    // missing samples and not as a restart.
    snap.uptime = 10'800'000.0 + 5.0 * i;
    // The first app grows to 11 GiB and pid:640 to 2.9 GiB at the peak, and pid:61227 takes 7.6
    // cores in the burst. dayRows blames the same ids, so keep the two in step.
    snap.apps = {
        app("app:/Applications/Google Chrome.app", "Google Chrome", "com.google.Chrome", AppCategory::browsers,
            "/Applications/Google Chrome.app", "com.google.Chrome", std::nullopt, 37,
            peak ? 11'811'160'064 : saturatingCast<std::uint64_t>((4.5 + 0.4 * s) * gib), 0.3),
        app("pid:640", "python3.12", "python3.12 train.py", AppCategory::developer, std::nullopt, std::nullopt,
            std::nullopt, 1, peak ? 3'114'270'720 : 1'073'741'824, 0.1),
        app("app:/Applications/OrbStack.app", "OrbStack", "dev.quorvel.MacVirt", AppCategory::developer,
            "/Applications/OrbStack.app", std::nullopt, std::nullopt, 2, 2'663'383'040, 0.1),
        app("app:/Applications/Claude.app", "Claude", "com.anthropic.claudefordesktop", AppCategory::ai,
            "/Applications/Claude.app", std::nullopt, std::nullopt, 15, 2'642'411'520, 0.2),
        app("pid:61227", "node", "node .output/server/index.mjs", AppCategory::developer, std::nullopt, std::nullopt,
            "/Users/me/code/site", 1, 2'362'441'728, burst ? 7.6 : 0.1),
        app("app:/Applications/Slack.app", "Slack", "com.tinyspeck.slackmacgap", AppCategory::communication,
            "/Applications/Slack.app", std::nullopt, std::nullopt, 6, 859'832'320, 0.05),
    };
    snap.systemRemainderBytes = 0;
    return snap;
}

std::vector<DayRow> dayRows(const std::string& day, int k)
{
    // Every third day has no memory problem. Otherwise the figure stays below 1,200: k = 1 gives
    // 211, split into causes of 148 and 63, and k = 7 gives 1,477 % 1,200 = 277.
    const double memoryProblem = k % 3 == 0 ? 0 : (211 * k) % 1'200;
    std::vector<Cause> memoryCauses;
    if (memoryProblem > 0)
        memoryCauses = {Cause{"app:/Applications/Google Chrome.app", "Google Chrome", std::round(0.7 * memoryProblem)},
                        Cause{"pid:640", "python3.12", std::round(0.3 * memoryProblem)}};
    std::vector<Cause> cpuCauses;
    // The two causes add up to the 240 that the CPU row below carries on the same days, 168 + 72.
    if (k % 4 == 0) cpuCauses = {Cause{"pid:61227", "node", 168}, Cause{"app:/Applications/Claude.app", "Claude", 72}};
    return {
        DayRow{day, Resource::memory, double((937 * k) % 5'400 + 1'800), memoryProblem, memoryCauses},
        DayRow{day, Resource::cpu, double((173 * k) % 1'500 + 300), k % 4 == 0 ? 240.0 : 0.0, cpuCauses},
        DayRow{day, Resource::diskSpace, double((331 * k) % 20'000 + 60'000), 0, {}},
        DayRow{day, Resource::diskActivity, 0, 0, {}},
        DayRow{day, Resource::heat, 0, 0, {}},
    };
}

std::set<std::string> record(HistoryStore& store, Date start, const Calendar& calendar)
{
    // The window, stabilizer, policy and rollup all carry state from tick to tick, so slots must
    // be fed in time order. They are local, so each call starts afresh.
    SnapshotWindow window(600);
    Stabilizer stabilizer(30);
    AlertPolicy policy(120, 3'600);
    Rollup rollup(calendar, {});
    const Diagnoser diagnoser{Thresholds::standard};
    std::set<std::string> days;

    // Both the ticks and the final flush go through here, so no written day row misses the
    // returned set. Repeated keys collapse in it.
    auto keep = [&](const RollupOutput& out) {
        for (const DayRow& row : out.days) days.insert(row.day);
        store.write(out);
    };
    for (int i = 0; i < slotCount; ++i) {
        // A skipped slot reaches none of the steps. Times come from i, so the reading after slot
        // 8,000 is stamped 2,705 seconds later.
        if (between(i, gapFirst, gapLast)) continue;
        // Moved in and read back from the window: a copy of six apps per tick was a cost of its own.
        window.append(snapshot(i, start + 5.0 * i));
        const Snapshot& snap = *window.latest();
        const HealthMap raw = diagnoser.health(window);
        const HealthMap displayed = stabilizer.update(raw, snap.unavailable, snap.timestamp);
        // The policy is asked on every tick, red or not, and sees the displayed health, not the
        // raw one.
        const std::vector<Resource> due = policy.due(displayed, snap.timestamp);

        Leads tickLeads;
        std::vector<AlertNotice> notices;
        const bool red = std::any_of(displayed.begin(), displayed.end(),
                                     [](const auto& entry) { return entry.second == Health::problem; });
        // Without a displayed problem, or without a verdict, leads and notices stay empty, but the
        // tick is still ingested below. A due resource for which the verdict yields no notice is
        // passed over.
        if (red) {
            if (const std::optional<Verdict> verdict = diagnoser.verdict(window, displayed)) {
                tickLeads = leads(*verdict);
                for (Resource r : due)
                    if (std::optional<AlertNotice> sent = notice(*verdict, r)) notices.push_back(std::move(*sent));
            }
        }
        keep(rollup.ingest(snap, displayed, tickLeads, notices));
    }
    // Writes what the rollup still hands out after the last slot; the days in it count as well.
    keep(rollup.flush());
    return days;
}

// record runs first because its result is an argument of writeEarlierDays, which needs the
// finished set of days.
void seed(HistoryStore& store, Date start, const Calendar& calendar)
{
    // The day is a few megabytes, more than SQLite's default page cache: with
    // the default, pages spill to the log mid-transaction and are written there
    // again when changed. For this connection only; the file is the same.
    store.database().exec("PRAGMA cache_size = -32768");
    // One transaction for the whole day rather than one per five-second tick:
    // each commit takes the write lock and appends to the log again. A run
    // that fails leaves no half-seeded day behind.
    store.database().transaction([&] { writeEarlierDays(store, record(store, start, calendar), calendar); });
}

void writeEarlierDays(HistoryStore& store, const std::set<std::string>& timelineDays, const Calendar& calendar)
{
    const int n = static_cast<int>(timelineDays.size());
    // The empty case must leave here, since begin() is dereferenced next. A timeline touching two
    // dates leaves 12 days to fill.
    if (n >= 14 || n == 0) return;
    // Keys of the form "YYYY-MM-DD" sort by date, so the first is the earliest day. Counting back
    // from noon keeps an hour's clock change from moving the date.
    const std::optional<Date> anchor = noon(*timelineDays.begin(), calendar);
    if (!anchor) return;
    RollupOutput output;
    for (int k = 1; k <= 14 - n; ++k) {
        if (const std::optional<Date> day = calendar.addingDays(*anchor, -k)) {
            for (DayRow& row : dayRows(DayRow::key(*day, calendar), k)) output.days.push_back(std::move(row));
        }
    }
    store.write(output);
}

}  // namespace lumetry::SampleHistory
