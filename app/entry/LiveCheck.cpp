/*
 * Prints one diagnosis of the machine from two readings taken a wait apart. The first reading only
 * gives the builder something to compare with; the second yields the snapshot, which is diagnosed
 * alone and turned into text by lines. The run without parameters supplies the real reader, a
 * two-second sleep and standard output to the other one.
 */
#include "app/entry/LiveCheck.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "core/base/Format.h"
#include "core/health/Diagnoser.h"
#include "core/health/SnapshotBuilder.h"
#include "core/health/SnapshotWindow.h"
#include "core/health/Thresholds.h"
#include "probe/SystemReader.h"

namespace lumetry::LiveCheck {

namespace {

constexpr const char* dot = " \u00B7 ";
constexpr std::size_t shownApps = 10;

// Padded with blanks or cut, so the columns line up.
std::string fitted(std::string text, std::size_t width)
{
    // The width counts bytes, not characters: at width 4, "ab" gains two blanks and "abcdef"
    // becomes "abcd".
    text.resize(width, ' ');
    return text;
}

// The grouping made the app's name and detail one line of UTF-8 already.
std::string appRow(const AppUsage& app, int coreCount)
{
    // An app's CPU use is shown as a share of the whole machine: 2 busy cores of 8 give 0.25. A
    // core count below 1 is taken as 1, so the division never meets zero.
    double cores = coreCount < 1 ? 1.0 : static_cast<double>(coreCount);
    return "  " + fitted(Format::memory(app.footprintBytes), 9) + " " +
           fitted(Format::percent(app.cpuCores / cores), 5) + " " + fitted(std::to_string(app.processCount), 4) + " " +
           app.name + dot + app.detail;
}

std::string healthLine(const HealthMap& health)
{
    std::string line = "health  ";
    bool first = true;
    for (Resource r : allCases<Resource>) {
        if (!first) line += dot;
        first = false;
        auto it = health.find(r);
        // A resource without an entry in the map is shown as "?", so the line names the same
        // resources in the same order on each run.
        line.append(title(r)).append(" ").append(it == health.end() ? std::string_view("?") : label(it->second));
    }
    return line;
}

}  // namespace

std::vector<std::string> lines(const Snapshot& s, const HealthMap& health)
{
    std::vector<std::string> out;
    const MemoryReading& m = s.memory;
    out.push_back("memory  used " + Format::memory(m.usedBytes) + " of " + Format::ram(m.totalBytes) + dot +
                  "compressed " + Format::memory(m.compressedBytes) + dot + "spilled to disk " +
                  Format::memory(m.swapUsedBytes) + dot + "moving in " + Format::rate(m.swapInBytesPerSecond) +
                  " out " + Format::rate(m.swapOutBytesPerSecond) + dot + "pressure " +
                  std::to_string(m.pressureLevel));
    out.push_back("cpu     " + Format::percent(s.cpu.busyFraction) + " busy" + dot + std::to_string(s.cpu.coreCount) +
                  " cores");
    out.push_back("disk    " + Format::disk(s.disk.freeBytes) + " free of " + Format::disk(s.disk.totalBytes) + dot +
                  "read " + Format::rate(s.disk.readBytesPerSecond) + dot + "write " +
                  Format::rate(s.disk.writeBytesPerSecond));
    out.push_back("heat    " + std::string(label(s.thermal)) + dot + "power saver " + (s.lowPowerMode ? "on" : "off") +
                  dot + "up " + Format::duration(s.uptime));
    if (!s.unavailable.empty()) {
        std::vector<std::string_view> names;
        for (Resource r : s.unavailable) names.push_back(rawValue(r));
        // Sorted so that the line reads the same whatever order the resources are stored in.
        std::sort(names.begin(), names.end());
        std::string line = "unavailable: ";
        for (std::size_t i = 0; i < names.size(); ++i) line.append(i ? ", " : "").append(names[i]);
        out.push_back(line);
    }
    long long processes = 0;
    // Summed over all the apps, not just those listed below: with 37 apps the line says 37, and
    // ten rows follow.
    for (const AppUsage& a : s.apps) processes += a.processCount;
    out.push_back("apps    " + std::to_string(s.apps.size()) + " apps from " + std::to_string(processes) +
                  " readable processes" + dot + "system remainder " + Format::memory(s.systemRemainderBytes));
    // Rows keep the snapshot's own order; nothing is sorted here, so the first ten are the ones
    // shown.
    for (std::size_t i = 0; i < std::min(s.apps.size(), shownApps); ++i)
        out.push_back(appRow(s.apps[i], s.cpu.coreCount));
    out.push_back(healthLine(health));
    return out;
}

void run(SystemReader& reader, const std::function<void()>& wait, std::ostream& out)
{
    // The builder keeps a callback that refers to the reader, so the reader must outlive it.
    SnapshotBuilder builder([&reader](const std::string& path) { return reader.bundleIdentifier(path); });
    builder.ingest(reader.read());  // primes the counters
    // The second reading is measured against the first, so this wait sets the interval the
    // diagnosis covers. It has to stay between the two ingests.
    wait();
    std::optional<Snapshot> snapshot = builder.ingest(reader.read());
    if (!snapshot) {
        out << noSnapshotLine << '\n';
        return;
    }
    // The raw diagnosis of this one interval: no stabilizer, no history behind it.
    SnapshotWindow window({*snapshot}, 600);
    HealthMap health = Diagnoser{.thresholds = Thresholds::standard}.health(window);
    for (const std::string& line : lines(*snapshot, health)) out << line << '\n';
    out.flush();
}

void run()
{
    try {
        // Made inside the try, so that an exception from its constructor is caught as well.
        SystemReader reader;
        run(
            reader, [] { std::this_thread::sleep_for(std::chrono::seconds(2)); }, std::cout);
    } catch (...) {
        // Only allocation can fail here; the check reports nothing else.
    }
}

}  // namespace lumetry::LiveCheck
