/*
 * Reduces the temperature sensors found under sysfs to one level, the highest of them. state()
 * walks the thermal zones and then the hwmon folders; zoneLevel and hwmonLevel gather a reading
 * with its limits, and level() judges it. A sensor without a usable reading adds nothing, and a
 * missing limit just drops out of the judgement. One text buffer is handed down and overwritten by
 * successive reads, so what it holds is parsed or copied before the next read.
 */
#include "probe/linux/ThermalReader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "probe/linux/ProcText.h"

namespace lumetry::ThermalReader {

namespace {

// A limit in millidegrees; unset limits read 0 or less.
std::optional<std::int64_t> readLimit(const FileSource& files, const std::string& path, std::string& text)
{
    if (!files.read(path, text)) return std::nullopt;
    auto v = ProcText::signedNumber(text);
    if (!v || *v <= 0) return std::nullopt;
    return v;
}

// A temperature in millidegrees; unconnected inputs read far outside what a
// working sensor can (127 °C, −128 °C), so those say nothing.
std::optional<std::int64_t> readTemperature(const FileSource& files, const std::string& path, std::string& text)
{
    if (!files.read(path, text)) return std::nullopt;
    auto v = ProcText::signedNumber(text);
    if (!v || *v < ThermalReader::lowestReading || *v > ThermalReader::highestReading) return std::nullopt;
    return v;
}

void keepLowest(std::optional<std::int64_t>& slot, std::int64_t value) { slot = slot ? std::min(*slot, value) : value; }

int zoneLevel(const FileSource& files, const std::string& zone, std::string& text)
{
    auto temperature = readTemperature(files, zone + "/temp", text);
    if (!temperature) return 0;
    std::optional<std::int64_t> passive, hot, critical;
    // Trip points are numbered from 0: the first number without a _type file ends the loop, while
    // one whose limit is unset is merely skipped.
    for (int n = 0;; ++n) {
        std::string trip = zone + "/trip_point_" + std::to_string(n);
        if (!files.read(trip + "_type", text)) break;
        std::string type(ProcText::trimmed(text));
        auto limit = readLimit(files, trip + "_temp", text);
        if (!limit) continue;
        if (type == "passive")
            keepLowest(passive, *limit);
        else if (type == "hot")
            keepLowest(hot, *limit);
        else if (type == "critical")
            keepLowest(critical, *limit);
    }
    return level(*temperature, passive, hot, critical);
}

int hwmonLevel(const FileSource& files, const std::string& hwmon, const std::vector<std::string>& names,
               std::string& text)
{
    int worst = 0;
    for (const std::string& name : names) {
        if (!name.starts_with("temp") || !name.ends_with("_input")) continue;
        // Cuts the 6 characters of "_input": temp1_input becomes temp1, whose limits are then
        // temp1_max and temp1_crit.
        std::string sensor = hwmon + "/" + name.substr(0, name.size() - 6);
        auto temperature = readTemperature(files, sensor + "_input", text);
        if (!temperature) continue;
        auto max = readLimit(files, sensor + "_max", text);
        auto critical = readLimit(files, sensor + "_crit", text);
        // The maximum takes the place of passive: with a max of 80000 and a crit of 100000, 70000
        // gives 1, 80000 gives 2 and 95000 gives 3.
        worst = std::max(worst, level(*temperature, max, std::nullopt, critical));
    }
    return worst;
}

}  // namespace

int level(std::int64_t temperature, std::optional<std::int64_t> passive, std::optional<std::int64_t> hot,
          std::optional<std::int64_t> critical)
{
    // Tested first, so that a sensor past several of its limits gets the highest level.
    if ((hot && temperature >= *hot) || (critical && temperature >= *critical - 5000)) return 3;
    if (passive && temperature >= *passive) return 2;
    std::optional<std::int64_t> lowest = passive;
    if (hot) keepLowest(lowest, *hot);
    // Critical has no part in this: a sensor with no other limit goes from 0 straight to 3.
    if (lowest && temperature >= *lowest - 10000) return 1;
    return 0;
}

int state(const FileSource& files, const SystemRoots& roots)
{
    int worst = 0;
    std::string text;
    // Two lists, since inner is refilled while entries is still being walked.
    std::vector<std::string> entries, inner;
    const std::string thermal = roots.sys + "/class/thermal";
    if (files.list(thermal, entries))
        for (const std::string& e : entries)
            if (e.starts_with("thermal_zone")) worst = std::max(worst, zoneLevel(files, thermal + "/" + e, text));
    const std::string hwmon = roots.sys + "/class/hwmon";
    if (files.list(hwmon, entries))
        for (const std::string& e : entries)
            if (files.list(hwmon + "/" + e, inner))
                worst = std::max(worst, hwmonLevel(files, hwmon + "/" + e, inner, text));
    return worst;
}

}  // namespace lumetry::ThermalReader
