#include "app/entry/SeedHistory.h"

#include "core/health/Diagnoser.h"
#include "core/health/Saturating.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Stabilizer.h"
#include "core/history/AlertNotice.h"
#include "core/history/AlertPolicy.h"
#include "core/history/Lead.h"
#include "core/history/Rollup.h"
#include "probe/AppDataFolder.h"
#include "probe/DataFolder.h"
#include "probe/FileDescriptor.h"
#include "probe/PrivateFolders.h"
#include "store/HistoryFile.h"
#include "store/HistoryRecorder.h"
#include "store/HistoryTable.h"
#include "store/SQLiteDatabase.h"
#include "store/Schema.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lumetry::SeedHistory {

namespace fs = std::filesystem;

namespace {

constexpr int slotCount = 17'280;
constexpr int gapFirst = 8'001;
constexpr int gapLast = 8'540;
constexpr double gib = 1'073'741'824.0;

const char* const refusedReal = "--seed-history refuses the real history file; pass a scratch path";
const char* const refusedForeign = "--seed-history refuses a file that isn't a Lumetry history; pass a scratch path";
const char* const refusedDataFolder = "--seed-history refuses a file in Lumetry's data folder; pass a scratch path";

bool between(int i, int low, int high) { return i >= low && i <= high; }

// Resolves links and ".." in every part that exists.
fs::path resolved(const fs::path& path)
{
    std::error_code error;
    fs::path out = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : out;
}

// The same file through any name: a link, "..", a hard link, a bind mount.
bool sameFile(const fs::path& a, const fs::path& b)
{
    if (a.lexically_normal() == b.lexically_normal() || resolved(a) == resolved(b)) return true;
    struct stat x {};
    struct stat y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

enum class Existing { none, wipe, newer, foreign };

// What lies at the target: nothing, an empty file or history of ours (wiped
// when named ".sqlite"), history of a newer version (refused untouched), or
// anything else (never removed, never written). Only looked at, never changed.
Existing inspect(const fs::path& target, std::int64_t& version)
{
    const HistoryFile::Found found = HistoryFile::inspect(target.string());
    switch (found.kind) {
        case HistoryFile::Kind::none: return Existing::none;
        case HistoryFile::Kind::empty:
        case HistoryFile::Kind::ours: return Existing::wipe;
        case HistoryFile::Kind::newer: version = found.version; return Existing::newer;
        case HistoryFile::Kind::foreign: break;
    }
    return Existing::foreign;
}

// Whether the target lies in the data folder (current or former name) of
// one of the data homes, or of any ".local/share".
bool insideDataFolder(const fs::path& target, const std::vector<std::string>& dataHomes)
{
    std::vector<fs::path> homes;
    for (const std::string& home : dataHomes)
        if (!home.empty()) homes.push_back(resolved(fs::path(home)));
    for (const fs::path& spelling : {target.lexically_normal(), resolved(target)}) {
        for (fs::path folder = spelling.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
            const std::string name = folder.filename().string();
            if (name != DataFolder::name && name != DataFolder::formerName) continue;
            const fs::path home = folder.parent_path();
            if (home.filename() == "share" && home.parent_path().filename() == ".local") return true;
            for (const fs::path& dataHome : homes)
                if (sameFile(home, dataHome)) return true;
        }
    }
    return false;
}

// Makes the missing folders above the target private, as the store would,
// and holds an exclusive lock on the folder holding it until destroyed:
// seeding runs on one path never interleave.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder)
    {
        if (const int error = makePrivateFolders(folder.native()))
            throw std::system_error(error, std::generic_category(), "Couldn't create " + folder.string());
        fd_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd_) throw std::system_error(errno, std::generic_category(), "Couldn't open " + folder.string());
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "Couldn't lock " + folder.string());
        }
    }

private:
    FileDescriptor fd_;
};

// 0, or the errno of a removal that failed for another reason than absence.
int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno; }

// The moment of local noon on a "YYYY-MM-DD" day, when the calendar has one.
std::optional<Date> noon(const std::string& key, const Calendar& calendar)
{
    std::vector<long long> numbers;
    std::stringstream pieces(key);
    for (std::string piece; std::getline(pieces, piece, '-');) {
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
    if (!ymd.ok()) return std::nullopt;
    const double utcNoon = sys_days(ymd).time_since_epoch().count() * 86'400.0 + 43'200.0;
    // Shift by the zone's offset at that moment, read back through the calendar.
    const Calendar::Components c = calendar.components(Date{utcNoon});
    const double local = sys_days(year{c.year} / c.month / c.day).time_since_epoch().count() * 86'400.0 +
                         c.hour * 3'600.0 + c.minute * 60.0 + c.second;
    const Date anchor{utcNoon - (local - utcNoon)};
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

Snapshot snapshot(int i, Date time)
{
    const double s = std::sin(i / 40.0);
    const bool ramp = between(i, 14'964, 14'999) || between(i, 15'096, 15'131);
    const bool peak = between(i, 15'000, 15'095);
    const bool burst = between(i, 16'500, 16'515);

    Snapshot snap{.timestamp = time, .interval = 5.0};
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
    snap.uptime = 10'800'000.0 + 5.0 * i;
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
    const double memoryProblem = k % 3 == 0 ? 0 : (211 * k) % 1'200;
    std::vector<Cause> memoryCauses;
    if (memoryProblem > 0)
        memoryCauses = {Cause{"app:/Applications/Google Chrome.app", "Google Chrome", std::round(0.7 * memoryProblem)},
                        Cause{"pid:640", "python3.12", std::round(0.3 * memoryProblem)}};
    std::vector<Cause> cpuCauses;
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
    SnapshotWindow window(600);
    Stabilizer stabilizer(30);
    AlertPolicy policy(120, 3'600);
    Rollup rollup(calendar, {});
    const Diagnoser diagnoser{Thresholds::standard};
    std::set<std::string> days;

    auto keep = [&](const RollupOutput& out) {
        for (const DayRow& row : out.days) days.insert(row.day);
        store.write(out);
    };
    for (int i = 0; i < slotCount; ++i) {
        if (between(i, gapFirst, gapLast)) continue;
        Snapshot snap = snapshot(i, start + 5.0 * i);
        window.append(snap);
        const HealthMap raw = diagnoser.health(window);
        const HealthMap displayed = stabilizer.update(raw, snap.unavailable, snap.timestamp);
        const std::vector<Resource> due = policy.due(displayed, snap.timestamp);

        Leads tickLeads;
        std::vector<AlertNotice> notices;
        const bool red = std::any_of(displayed.begin(), displayed.end(),
                                     [](const auto& entry) { return entry.second == Health::problem; });
        if (red) {
            if (const std::optional<Verdict> verdict = diagnoser.verdict(window, displayed)) {
                tickLeads = leads(*verdict);
                for (Resource r : due)
                    if (std::optional<AlertNotice> sent = notice(*verdict, r)) notices.push_back(std::move(*sent));
            }
        }
        keep(rollup.ingest(snap, displayed, tickLeads, notices));
    }
    keep(rollup.flush());
    return days;
}

void writeEarlierDays(HistoryStore& store, const std::set<std::string>& timelineDays, const Calendar& calendar)
{
    const int n = static_cast<int>(timelineDays.size());
    if (n >= 14 || n == 0) return;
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

int run(const std::string& path, const Setup& setup)
{
    std::error_code error;
    fs::path target = fs::absolute(fs::path(path), error).lexically_normal();
    // "h.sqlite/" names the file h.sqlite, not a folder to create.
    if (target.has_parent_path() && !target.has_filename()) target = target.parent_path();
    if (sameFile(target, fs::path(setup.realHistoryFile))) {
        *setup.err << refusedReal << '\n';
        return 2;
    }
    if (!target.empty() && insideDataFolder(target, setup.dataHomes)) {
        *setup.err << refusedDataFolder << '\n';
        return 2;
    }
    try {
        std::optional<FolderLock> lock;
        if (!target.empty()) lock.emplace(target.parent_path());
        // Whatever its name, a file that is not history of ours is neither
        // removed nor written into; only a ".sqlite" target is started afresh.
        std::int64_t version = 0;
        switch (inspect(target, version)) {
            case Existing::foreign: *setup.err << refusedForeign << '\n'; return 2;
            case Existing::newer:
                *setup.err << "seeding failed: History was written by a newer Lumetry (version " << version << ")\n";
                return 1;
            case Existing::wipe:
                if (target.extension() == ".sqlite")
                    for (const char* suffix : {"", "-wal", "-shm"})
                        if (const int failed = removeFile(target.string() + suffix))
                            throw std::system_error(failed, std::generic_category(),
                                                    "Couldn't replace " + target.string() + suffix);
                break;
            case Existing::none: break;
        }
        HistoryStore store(target.string());
        const Date start{std::floor(setup.now.secondsSince1970) - 86'395.0};
        // One transaction for the whole day rather than one per five-second
        // tick: each commit takes the write lock and appends to the log again.
        // A run that fails leaves no half-seeded day behind.
        store.database().transaction([&] {
            const std::set<std::string> days = record(store, start, setup.calendar);
            writeEarlierDays(store, days, setup.calendar);
        });
        const std::int64_t samples = store.rowCount(HistoryTable::samples);
        const std::int64_t episodes = store.rowCount(HistoryTable::episodes);
        const std::int64_t alerts = store.rowCount(HistoryTable::alerts);
        *setup.out << "seeded " << samples << " samples, " << episodes << " episodes, " << alerts << " alerts, gap "
                   << saturatingCast<std::int64_t>(start.secondsSince1970 + 40'000) << "-"
                   << saturatingCast<std::int64_t>(start.secondsSince1970 + 42'705) << '\n';
        return 0;
    } catch (const std::exception& e) {
        *setup.err << "seeding failed: " << e.what() << '\n';
        return 1;
    }
}

int run(const std::string& path)
{
    // The same clock and calendar the recorder uses; nothing is posted.
    const HistoryRecorder::Environment system = HistoryRecorder::systemEnvironment(nullptr);
    const std::string dataHome = AppDataFolder::applicationSupport();
    return run(path, Setup{.realHistoryFile = AppDataFolder::url(dataHome) + "/history.sqlite",
                           .now = system.now(),
                           .calendar = system.calendar,
                           .out = &std::cout,
                           .err = &std::cerr,
                           .dataHomes = {dataHome, AppDataFolder::applicationSupportFor(AppDataFolder::userHome())}});
}

}  // namespace lumetry::SeedHistory
