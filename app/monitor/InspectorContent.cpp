/*
 * Turns one app's reading, its role and the quitter's state into a plain value that a view can
 * draw and compare with the one before. The make() that takes an AppQuitter only reads its process
 * ID, its working state and its last result, then forwards to the other, which needs no quitter
 * object.
 */
#include "app/monitor/InspectorContent.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/health/Advice.h"
#include "core/health/QuitPolicy.h"

namespace lumetry {

std::string InspectorContent::memoryText(const AppUsage& app, const Snapshot& snapshot)
{
    std::string text = Format::memory(app.footprintBytes);
    const std::uint64_t total = snapshot.memory.totalBytes;
    // The share needs a total that was read and is not zero, as it is the divisor; otherwise the
    // app's own figure stands alone.
    if (!snapshot.unavailable.contains(Resource::memory) && total != 0) {
        text += " · " + Format::percent(double(app.footprintBytes) / double(total)) + " of your " + Format::ram(total);
    }
    return text;
}

std::string InspectorContent::cpuText(const AppUsage& app, const Snapshot& snapshot)
{
    std::string text = "about " + Format::fixed(app.cpuCores, 1) + " cores";
    // cpuCores counts whole cores, so 2.0 on a machine with 8 gives a share of 0.25. The floor of
    // 1 keeps a core count of zero from dividing.
    if (!snapshot.unavailable.contains(Resource::cpu))
        text = Format::percent(app.cpuCores / std::max(snapshot.cpu.coreCount, 1)) + " · " + text;
    return text;
}

InspectorContent InspectorContent::make(const AppUsage& app, const Snapshot& snapshot,
                                        const std::optional<std::string>& role, std::optional<Health> roleHealth,
                                        const AppQuitter& quitter)
{
    return make(app, snapshot, role, roleHealth, quitter.ownPID(), quitter.isWorking(app.id), quitter.result());
}

InspectorContent InspectorContent::make(const AppUsage& app, const Snapshot& snapshot,
                                        const std::optional<std::string>& role, std::optional<Health> roleHealth,
                                        std::int32_t ownPID, bool quitting,
                                        const std::optional<AppQuitter::Result>& result)
{
    InspectorContent c;
    if (role && roleHealth) c.badge = Badge{*role, *roleHealth};
    c.name = app.name;
    c.detail = app.detail;
    c.refusal = QuitPolicy::refusal(app, ownPID);
    c.quitting = quitting;
    if (result && result->appID == app.id) c.outcome = Outcome{result->message, result->offerForce};

    // The order matters: InspectorPanel pairs sections with its labels by index. Folder and
    // explanation are optional, so there are four to six sections.
    c.sections.push_back({"Memory", memoryText(app, snapshot), false});
    c.sections.push_back({"CPU", cpuText(app, snapshot), false});
    c.sections.push_back({"Processes", std::to_string(app.processCount), false});
    if (app.workingDirectory) c.sections.push_back({"Folder", *app.workingDirectory, true});
    if (app.explanation) c.sections.push_back({"What this means", *app.explanation, false});
    c.sections.push_back({"What helps", Advice::appHelp(app), false});
    return c;
}

}  // namespace lumetry
