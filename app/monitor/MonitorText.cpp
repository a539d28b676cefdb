/*
 * Works out the Monitor's texts, marks and selection from the values passed in and keeps no state.
 * effectiveSelection picks an app, and shownSelection narrows that pick to what the search lists.
 */
#include "app/monitor/MonitorText.h"

#include <QString>

#include "core/health/MonitorList.h"
#include "core/health/QuitPolicy.h"

namespace lumetry::MonitorText {

std::string processCount(int count) { return std::to_string(count) + (count == 1 ? " process" : " processes"); }

std::string caption(MonitorSort sort, const Snapshot& snapshot)
{
    if (sort == MonitorSort::energy) return "Energy impact. One busy core is 100.";
    int processes = 0;
    // Counts the whole snapshot, so a search doesn't change the caption.
    for (const AppUsage& app : snapshot.apps) processes += app.processCount;
    const std::size_t apps = snapshot.apps.size();
    return std::to_string(apps) + (apps == 1 ? " app" : " apps") + " · " + processCount(processes);
}

std::string noMatch(std::string_view search) { return "No app matches “" + std::string(search) + "”"; }

bool showsRemainder(MonitorSort sort, std::string_view search, std::uint64_t remainderBytes)
{
    return sort == MonitorSort::memory && search.empty() && remainderBytes > 0;
}

std::string detailLine(const AppUsage& app, std::string_view home)
{
    std::string line = app.detail;
    if (app.processCount >= 2) line += " · " + std::to_string(app.processCount) + " processes";
    // Inside the home folder means at a folder boundary: /home/meadow is not in /home/me.
    while (home.size() > 1 && home.ends_with('/')) home.remove_suffix(1);
    // A home of "/" is left out because every absolute path would lie inside it. With home
    // /home/me, /home/me/src becomes ~/src and /home/me itself a bare ~.
    if (!app.bundlePath && app.workingDirectory && !home.empty() && home != "/") {
        const std::string& dir = *app.workingDirectory;
        if (dir.starts_with(home) && (dir.size() == home.size() || dir[home.size()] == '/'))
            line += " · ~" + dir.substr(home.size());
    }
    return line;
}

std::string monogram(std::string_view name)
{
    if (name.empty()) return "?";
    // One character is one code point; upper-casing may make it longer ("ß" → "SS").
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    // QString holds UTF-16, where a character such as an emoji takes two units; taking one would
    // cut it in half. at(0) needs the check for an empty name above.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper().toStdString();
}

std::map<std::string, Health> highlights(const Verdict& verdict)
{
    std::map<std::string, Health> marks;
    for (const ResourceVerdict& rv : verdict.resources) {
        if (rv.health == Health::ok || rv.contributors.empty()) continue;
        // The first contributor counts as the leader. An app that leads two resources gets one
        // entry, which the next line raises to the worse of the two healths.
        auto [it, inserted] = marks.try_emplace(rv.contributors.front().appID, rv.health);
        if (!inserted) it->second = worst(it->second, rv.health);
    }
    return marks;
}

std::optional<std::string> effectiveSelection(const std::optional<Snapshot>& snapshot,
                                              const std::optional<Verdict>& verdict,
                                              const std::optional<std::string>& selected)
{
    if (!snapshot) return std::nullopt;
    // A pick that is no longer running is passed over here, not cleared.
    if (selected && snapshot->app(*selected)) return selected;
    if (verdict) {
        if (std::optional<ResourceVerdict> lead = verdict->lead(); lead && !lead->contributors.empty())
            return lead->contributors.front().appID;
    }
    if (!snapshot->apps.empty()) return snapshot->apps.front().id;
    return std::nullopt;
}

std::optional<std::string> shownSelection(const std::optional<Snapshot>& snapshot,
                                          const std::optional<Verdict>& verdict,
                                          const std::optional<std::string>& selected, std::string_view search)
{
    std::optional<std::string> id = effectiveSelection(snapshot, verdict, selected);
    if (!id) return std::nullopt;
    const std::optional<AppUsage> app = snapshot->app(*id);
    // No other listed app steps in when the search hides this one: the result is then no
    // selection.
    if (!app || !MonitorList::matches(*app, search)) return std::nullopt;
    return id;
}

std::vector<MenuEntry> quitMenu(const AppUsage& app, std::int32_t ownPID)
{
    // Any refusal empties the menu as a whole, so plain and forced quit are offered together or
    // not at all.
    if (QuitPolicy::refusal(app, ownPID)) return {};
    return {{"Quit " + app.name, false}, {"Force quit " + app.name, true}};
}

}  // namespace lumetry::MonitorText
