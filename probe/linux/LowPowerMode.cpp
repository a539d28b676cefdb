/*
 * Tells whether the machine saves power. A platform profile of low-power settles it at once;
 * otherwise each cpufreq policy is asked, and the first one unreadable or with another preference
 * ends the search with false.
 */
#include "probe/linux/LowPowerMode.h"

#include <string>
#include <vector>

#include "probe/linux/ProcText.h"

namespace lumetry::LowPowerMode {

bool read(const FileSource& files, const SystemRoots& roots)
{
    std::string text;
    if (files.read(roots.sys + "/firmware/acpi/platform_profile", text) && ProcText::trimmed(text) == "low-power")
        return true;
    const std::string cpufreq = roots.sys + "/devices/system/cpu/cpufreq";
    std::vector<std::string> policies;
    if (!files.list(cpufreq, policies)) return false;
    int preferring = 0;
    for (const std::string& p : policies) {
        if (!p.starts_with("policy")) continue;
        if (!files.read(cpufreq + "/" + p + "/energy_performance_preference", text)) return false;
        if (ProcText::trimmed(text) != "power") return false;
        ++preferring;
    }
    // Without this count, a folder holding no policy would read as on.
    return preferring > 0;
}

}  // namespace lumetry::LowPowerMode
