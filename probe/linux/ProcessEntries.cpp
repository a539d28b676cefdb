#include "probe/linux/ProcessEntries.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/PathParts.h"
#include "core/health/InterpreterScript.h"

namespace lumetry {
namespace {

// Launched entries outside the folders kept at most.
constexpr std::size_t looseKept = 64;

// systemd's escapes of a unit name: \xNN for any byte, "-" among them.
std::string unescapeUnit(std::string_view s)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 && hex(s[i + 3]) >= 0) {
            out += static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The ids one unit name may stand for: the whole name, then without its launcher.
void idsOfUnit(std::string_view unit, std::vector<std::string>& ids)
{
    if (!unit.starts_with("app-")) return;
    unit.remove_prefix(4);
    std::string_view name;
    if (unit.ends_with(".scope")) {
        unit.remove_suffix(6);
        const std::size_t dash = unit.rfind('-');
        if (dash == std::string_view::npos) return;
        name = unit.substr(0, dash);
    } else if (unit.ends_with(".service")) {
        unit.remove_suffix(8);
        name = unit.substr(0, unit.find('@'));
    } else {
        return;
    }
    if (name.empty()) return;
    ids.push_back(unescapeUnit(name));
    if (const std::size_t dash = name.find('-'); dash != std::string_view::npos && dash + 1 < name.size())
        ids.push_back(unescapeUnit(name.substr(dash + 1)));
}

// The entries that claim the process's program, or, for a script
// interpreter, the script it runs, as the kernel starts an entry's script:
// "/usr/bin/python3 SCRIPT"; and whether one alone among them names it.
struct ProgramClaims {
    std::vector<std::shared_ptr<const AppEntry>> entries;
    bool names = true;
};
ProgramClaims programClaimants(const DesktopEntries& entries, const ProcessSample& sample)
{
    if (auto found = entries.claimants(sample.path, sample.name); !found.empty()) return {std::move(found)};
    const auto run = InterpreterScript::of(sample.name, sample.arguments);
    if (!run || run->module) return {};
    // A relative path is the process's own: its working folder, where known.
    std::string script;
    if (run->target.starts_with('/'))
        script = run->target;
    else if (sample.workingDirectory)
        script = PathParts::child(*sample.workingDirectory, run->target);
    auto found = entries.claimants(script, std::string(PathParts::fileName(run->target)));
    if (!found.empty() || run->target.starts_with('/')) return {std::move(found)};
    // Its working folder still holds the script: that file is what it runs,
    // and no entry runs it.
    struct stat st {};
    if (!script.empty() && ::stat(script.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return {};
    // The script may have changed its working folder since it started: each
    // entry running a script of that name from its own folder may be its
    // app, and none is more than another.
    return {entries.relativeScriptClaimants(std::string(run->target)), false};
}

}  // namespace

ProcessEntries::ProcessEntries(const FileSource& files, std::string procRoot, std::shared_ptr<InstalledApps> apps,
                               double recheckSeconds)
    : files_(files),
      root_(std::move(procRoot)),
      apps_(apps ? std::move(apps) : std::make_shared<InstalledApps>(DesktopRoots{})),
      recheck_(recheckSeconds),
      uid_(::getuid())
{}

std::vector<std::string> ProcessEntries::scopeIds(std::string_view cgroup)
{
    std::vector<std::string> ids;
    std::size_t pos = 0;
    while (pos < cgroup.size()) {
        std::size_t end = cgroup.find('\n', pos);
        if (end == std::string_view::npos) end = cgroup.size();
        std::string_view line = cgroup.substr(pos, end - pos);
        pos = end + 1;
        // "0::/user.slice/.../app-gnome-org.gnome.Nautilus-1234.scope"
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        std::string_view path = line.substr(second + 1);
        // The innermost unit first: an app may make folders of its own inside its scope.
        while (!path.empty()) {
            const std::size_t slash = path.rfind('/');
            idsOfUnit(path.substr(slash == std::string_view::npos ? 0 : slash + 1), ids);
            if (slash == std::string_view::npos) break;
            path = path.substr(0, slash);
        }
    }
    return ids;
}

void ProcessEntries::assign(std::vector<ProcessSample>& samples)
{
    ++reading_;
    const auto now = std::chrono::steady_clock::now();
    if (!lastCheck_ || now - *lastCheck_ >= recheck_ || now < *lastCheck_) {
        lastCheck_ = now;
        apps_->refresh();
    }
    const InstalledApps::Snapshot apps = apps_->snapshot();
    static const DesktopEntries none{DesktopRoots{}};
    const DesktopEntries& entries = apps.entries ? *apps.entries : none;
    if (looseGeneration_ != apps.generation) {
        loose_.clear();
        looseGeneration_ = apps.generation;
    }
    for (ProcessSample& sample : samples) {
        auto [it, inserted] = processes_.try_emplace(sample.pid);
        Known& known = it->second;
        // A new process, the same one running another program, or one first
        // read in the middle of its exec.
        if (inserted || known.started != sample.started || known.path != sample.path ||
            (known.bare && !sample.arguments.empty())) {
            learn(known, sample);
            known.generation = 0;
        }
        if (known.generation != apps.generation) {
            find(entries, known, sample);
            known.generation = apps.generation;
        }
        known.seen = reading_;
        if (known.entry)
            sample.entry = *known.entry;
        else
            sample.entry.reset();
        sample.otherClaimants.clear();
        for (const auto& other : known.others) sample.otherClaimants.push_back(*other);
    }
    std::erase_if(processes_, [this](const auto& p) { return p.second.seen != reading_; });
}

void ProcessEntries::learn(Known& known, const ProcessSample& sample)
{
    known.started = sample.started;
    known.path = sample.path;
    known.bare = sample.arguments.empty();
    known.scopeIds.clear();
    known.launched = {};
    dir_.assign(root_).append("/").append(std::to_string(sample.pid));
    if (files_.read(dir_ + "/cgroup", text_)) known.scopeIds = scopeIds(text_);
    // Another user's environment is theirs, even where it could be read.
    struct stat st {};
    if (::stat(dir_.c_str(), &st) == 0 && st.st_uid == uid_ && files_.read(dir_ + "/environ", text_))
        known.launched = LaunchVariables::of(text_);
}

void ProcessEntries::find(const DesktopEntries& entries, Known& known, const ProcessSample& sample)
{
    auto [claimants, names] = programClaimants(entries, sample);
    known.entry = launchedEntry(entries, known);
    if (!known.entry && names && claimants.size() == 1) known.entry = claimants.front();
    if (known.entry) std::erase_if(claimants, [&](const auto& claimant) { return *claimant == *known.entry; });
    known.others = std::move(claimants);
}

std::shared_ptr<const AppEntry> ProcessEntries::launchedEntry(const DesktopEntries& entries, const Known& known)
{
    for (const std::string& id : known.scopeIds)
        if (auto entry = entries.byId(id)) return entry;
    if (known.launched.desktopFile)
        if (auto entry = looseEntry(entries, *known.launched.desktopFile)) return entry;
    if (known.launched.flatpakId) return entries.byId(*known.launched.flatpakId);
    return nullptr;
}

std::shared_ptr<const AppEntry> ProcessEntries::looseEntry(const DesktopEntries& entries, const std::string& file)
{
    if (auto it = loose_.find(file); it != loose_.end()) return it->second;
    auto entry = entries.byFile(file);
    if (loose_.size() >= looseKept) loose_.clear();
    loose_.emplace(file, entry);
    return entry;
}

}  // namespace lumetry
