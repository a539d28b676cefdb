/*
 * Describes each power supply in sysfs, mains and batteries alike, from its small one-value files.
 * It makes two passes: the first collects folders and types and learns whether an external supply
 * exists and is online, the second fills in the descriptions. That order matters because whether a
 * supply counts as on battery depends on all the others. A missing file gives an absent value,
 * which then selects a fallback instead of ending the read.
 */
#include "probe/linux/PowerSupplies.h"

#include <algorithm>
#include <string>

#include "probe/linux/ProcText.h"

namespace lumetry::PowerSupplies {

namespace {

struct Supply {
    std::string folder;
    std::string type;
};

std::optional<std::string> text(const FileSource& files, const std::string& path)
{
    std::string t;
    if (!files.read(path, t)) return std::nullopt;
    // The files end in a line break, which would make comparisons such as the one with "Battery"
    // fail.
    return std::string(ProcText::trimmed(t));
}

std::optional<std::int64_t> number(const FileSource& files, const std::string& path)
{
    auto t = text(files, path);
    if (!t) return std::nullopt;
    return ProcText::signedNumber(*t);
}

bool isExternal(const std::string& type) { return type == "Mains" || type.starts_with("USB"); }

// Minutes left: the kernel's estimate, else energy over power, else charge
// over current. Zero power or current means no estimate yet.
std::optional<std::int64_t> minutesLeft(const FileSource& files, const std::string& f)
{
    if (auto seconds = number(files, f + "/time_to_empty_now")) return *seconds / 60;
    for (auto [amount, rate] : {std::pair{"/energy_now", "/power_now"}, std::pair{"/charge_now", "/current_now"}}) {
        auto a = number(files, f + amount), r = number(files, f + rate);
        if (a && r) {
            // A zero rate ends the search here; the charge pair is not tried after it.
            if (*r == 0) return std::nullopt;
            // Wide, so that no pair of values the kernel reports can overflow.
            __int128 rateSize = *r < 0 ? -static_cast<__int128>(*r) : *r;
            // Amount over rate is hours, hence the 60: an energy of 30000000 at a power of
            // 10000000 gives 180 minutes. The rate's sign is dropped, as a driver may report
            // discharge as negative.
            __int128 minutes = static_cast<__int128>(*a) * 60 / rateSize;
            return static_cast<std::int64_t>(std::clamp<__int128>(minutes, INT64_MIN, INT64_MAX));
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<PowerSourceDescription> read(const FileSource& files, const SystemRoots& roots)
{
    const std::string base = roots.sys + "/class/power_supply";
    std::vector<std::string> names;
    std::vector<PowerSourceDescription> out;
    if (!files.list(base, names)) return out;
    std::sort(names.begin(), names.end());

    std::vector<Supply> supplies;
    bool anyExternal = false, externalOnline = false;
    for (const std::string& n : names) {
        std::string folder = base + "/" + n;
        std::string type = text(files, folder + "/type").value_or("");
        if (isExternal(type)) {
            anyExternal = true;
            // An absent value is unequal to 1, so a supply without this file counts as offline.
            if (number(files, folder + "/online") == 1) externalOnline = true;
        }
        supplies.push_back({folder, type});
    }

    for (const Supply& s : supplies) {
        PowerSourceDescription d;
        auto scope = text(files, s.folder + "/scope");
        // A battery with no scope file compares unequal to "Device" and so counts as the machine's
        // own.
        d.internalBattery = s.type == "Battery" && scope != "Device";
        if (auto present = number(files, s.folder + "/present")) d.isPresent = *present != 0;
        auto status = text(files, s.folder + "/status");
        if (auto capacity = number(files, s.folder + "/capacity")) {
            d.currentCapacity = capacity;
            // The capacity file is a percentage, so its full value is 100.
            d.maxCapacity = 100;
        } else {
            for (auto [now, full] :
                 {std::pair{"/energy_now", "/energy_full"}, std::pair{"/charge_now", "/charge_full"}}) {
                // Both values must come from the same pair, since energy and charge have different
                // units.
                auto a = number(files, s.folder + now), m = number(files, s.folder + full);
                if (a && m) {
                    d.currentCapacity = a;
                    d.maxCapacity = m;
                    break;
                }
            }
        }
        // With no external supply listed, the battery's own status is the only sign left.
        d.onBattery = anyExternal ? !externalOnline : status == "Discharging";
        d.isCharging = status == "Charging";
        if (d.internalBattery) d.timeToEmpty = minutesLeft(files, s.folder);
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace lumetry::PowerSupplies
