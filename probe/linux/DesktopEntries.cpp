#include "probe/linux/DesktopEntries.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/PathParts.h"
#include "core/health/InterpreterScript.h"
#include "core/health/ProcessCatalog.h"
#include "probe/linux/DesktopEntryFile.h"

namespace lumetry {
namespace {

// Subfolders of applications/ deeper than this are not read.
constexpr int deepestFolder = 8;

std::int64_t modifiedNanoseconds(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::int64_t modifiedNanoseconds(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    return modifiedNanoseconds(st);
}

constexpr std::int64_t settleNanoseconds = 2'000'000'000;
constexpr std::int64_t unsettled = -2;

std::int64_t nowNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<std::string> realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Programs that only start another one: an entry running "env FOO=1 app" or
// "sh -c ..." says nothing about env or sh processes. Interpreters stay rows
// of their own whatever runs them.
bool startsOthers(std::string_view program)
{
    static constexpr std::string_view launchers[] = {"env", "sh", "bash", "dash", "zsh", "flatpak", "snap"};
    const std::string_view name = PathParts::fileName(program);
    return std::find(std::begin(launchers), std::end(launchers), name) != std::end(launchers) ||
           ProcessCatalog::isInterpreter(name);
}

// The script an entry has its interpreter run, read as a process's command
// line is, by its real path, and how many arguments the script is given. The
// interpreter only reads it: it need not be executable. None for code or a
// module given on the line, or a relative path where the entry doesn't say
// which folder it starts in.
struct ScriptRun {
    std::string path;
    std::size_t arguments = 0;
    std::string relative;  // the path as written where it is relative
};
std::optional<ScriptRun> scriptOf(const DesktopEntryFile::Command& command)
{
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    const auto run = InterpreterScript::of(PathParts::fileName(command.program), words);
    if (!run || run->module) return std::nullopt;
    if (!run->target.starts_with('/') && command.folder.empty()) return std::nullopt;
    const std::string script =
        run->target.starts_with('/') ? std::string(run->target) : PathParts::child(command.folder, run->target);
    struct stat st {};
    if (::stat(script.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto resolved = realPath(script);
    if (!resolved) return std::nullopt;
    return ScriptRun{.path = *resolved,
                     .arguments = words.size() - 1 - run->at,
                     .relative = run->target.starts_with('/') ? std::string() : std::string(run->target)};
}

std::shared_ptr<const AppEntry> entryOf(const DesktopEntryFile::Fields& f, std::string id, const std::string& file)
{
    if (f.type != "Application" || f.hidden || f.name.empty()) return nullptr;
    return std::make_shared<const AppEntry>(AppEntry{.id = std::move(id),
                                                     .path = file,
                                                     .name = f.name,
                                                     .icon = f.icon,
                                                     .category = DesktopEntryFile::category(f.categories)});
}

}  // namespace

DesktopEntries::DesktopEntries(DesktopRoots roots, std::shared_ptr<const FileSource> files)
    : roots_(std::move(roots)), files_(files ? std::move(files) : std::make_shared<const FileSource>())
{
    for (std::size_t d = 0; d < roots_.dataDirs.size(); ++d) readTree(roots_.dataDirs[d] + "/applications", d);
    seenIds_.clear();
}

bool DesktopEntries::changed() const
{
    return std::any_of(folders_.begin(), folders_.end(),
                       [](const Folder& f) { return modifiedNanoseconds(f.path) != f.modified; });
}

void DesktopEntries::readTree(const std::string& root, std::size_t dataDir)
{
    // A link that leads back up would otherwise have the tree read again at
    // every level. A folder reached both ways keeps the id its own path gives.
    TreeWalk walk;
    readFolder({.path = root}, dataDir, walk);
    for (std::size_t i = 0; i < walk.linked.size(); ++i) {
        const Pending next = walk.linked[i];
        readFolder(next, dataDir, walk);
    }
}

void DesktopEntries::readFolder(const Pending& pending, std::size_t dataDir, TreeWalk& walk)
{
    const std::string& folder = pending.path;
    struct stat st {};
    const bool exists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (exists && !walk.read.emplace(st.st_dev, st.st_ino).second) return;
    // Its time is taken before it is listed, so a change while it is read is
    // seen next time. A time of the last moments may yet be given again to a
    // change within the file system's clock step: such a folder is read again
    // at the next look. A time well ahead of the clock (a clock set back,
    // files unpacked with their makers' times) no change can give again.
    const std::int64_t modified = exists ? modifiedNanoseconds(st) : -1;
    const std::int64_t now = nowNanoseconds();
    const bool settled = modified < now - settleNanoseconds || modified > now + settleNanoseconds;
    folders_.push_back({folder, settled ? modified : unsettled});
    if (!exists) return;
    std::vector<std::string> names;
    if (!files_->list(folder, names)) return;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0) continue;
        const bool linked = S_ISLNK(entry.st_mode);
        if (linked && ::stat(path.c_str(), &entry) != 0) continue;
        if (S_ISDIR(entry.st_mode)) {
            if (pending.depth >= deepestFolder) continue;
            // A subfolder's name joins the id with a dash: kde/okular.desktop is kde-okular.
            Pending sub{.path = path, .idPrefix = pending.idPrefix + name + "-", .depth = pending.depth + 1};
            if (linked)
                walk.linked.push_back(std::move(sub));
            else
                readFolder(sub, dataDir, walk);
        } else if (const auto id = S_ISREG(entry.st_mode) ? DesktopEntryFile::idOfFile(name) : std::nullopt) {
            add(path, pending.idPrefix + *id, dataDir);
        }
    }
}

void DesktopEntries::add(const std::string& file, std::string id, std::size_t dataDir)
{
    // The first folder holding an id decides it, an entry that hides it included.
    if (!seenIds_.insert(id).second) return;
    if (!files_->read(file, text_)) return;
    const auto fields = DesktopEntryFile::parse(text_, roots_.locale);
    if (!fields) return;
    // An entry whose TryExec program is missing is not installed.
    if (!fields->tryExec.empty() && !resolveProgram(fields->tryExec, {})) return;
    auto entry = entryOf(*fields, id, file);
    if (!entry) return;
    byId_.emplace(id, entry);
    byFile_.emplace(file, entry);

    const auto command = DesktopEntryFile::launched(*fields);
    const Rank rank{.hiddenFromMenus = fields->noDisplay ? 1 : 0,
                    .arguments = command ? command->arguments.size() : 0,
                    .folder = dataDir};
    for (const std::string* program : {&fields->tryExec, command ? &command->program : nullptr}) {
        if (!program || program->empty() || startsOthers(*program)) continue;
        // TryExec is looked for as the menus look for it, not from the entry's folder.
        const auto resolved = resolveProgram(*program, program == &fields->tryExec ? std::string() : command->folder);
        if (!resolved || startsOthers(*resolved)) continue;
        claim(byProgramPath_, *resolved, entry, rank);
        if (program->find('/') == std::string::npos) claim(byProgramName_, *program, entry, rank);
    }
    // An interpreter's process is the app of the script it runs: so is an
    // entry that runs one, by that script, never by the interpreter.
    if (const auto script = command ? scriptOf(*command) : std::nullopt) {
        Rank scriptRank = rank;
        scriptRank.arguments = script->arguments;
        claim(byProgramPath_, script->path, entry, scriptRank);
        if (!script->relative.empty()) {
            auto& named = byRelativeScript_[script->relative];
            if (std::find(named.begin(), named.end(), entry) == named.end()) named.push_back(entry);
        }
    }
}

void DesktopEntries::claim(std::unordered_map<std::string, Claim>& claims, const std::string& key,
                           std::shared_ptr<const AppEntry> entry, Rank rank)
{
    auto [it, inserted] = claims.try_emplace(key, Claim{.entry = entry, .rank = rank});
    if (inserted) return;
    Claim& held = it->second;
    if (rank < held.rank) {
        held = Claim{.entry = std::move(entry), .rank = rank};
    } else if (rank == held.rank && held.entry != entry &&
               std::find(held.tied.begin(), held.tied.end(), entry) == held.tied.end()) {
        held.tied.push_back(std::move(entry));
    }
}

std::optional<std::string> DesktopEntries::resolveProgram(const std::string& word, const std::string& folder) const
{
    if (word.starts_with('/')) {
        if (!isExecutableFile(word)) return std::nullopt;
        return realPath(word);
    }
    if (word.empty()) return std::nullopt;
    // A relative path is found from the folder the entry starts in, where it says.
    if (word.find('/') != std::string::npos) {
        if (folder.empty()) return std::nullopt;
        return resolveProgram(PathParts::child(folder, word), {});
    }
    for (const std::string& dir : roots_.programDirs) {
        const std::string candidate = dir + "/" + word;
        if (isExecutableFile(candidate)) return realPath(candidate);
    }
    return std::nullopt;
}

std::shared_ptr<const AppEntry> DesktopEntries::byId(std::string_view id) const
{
    const auto it = byId_.find(std::string(id));
    return it == byId_.end() ? nullptr : it->second;
}

std::shared_ptr<const AppEntry> DesktopEntries::byFile(const std::string& path) const
{
    if (auto it = byFile_.find(path); it != byFile_.end()) return it->second;
    const auto id = DesktopEntryFile::idOfFile(path);
    std::string text;
    if (!path.starts_with('/') || !id || !files_->read(path, text)) return nullptr;
    const auto fields = DesktopEntryFile::parse(text, roots_.locale);
    return fields ? entryOf(*fields, *id, path) : nullptr;
}

std::vector<std::shared_ptr<const AppEntry>> DesktopEntries::claimants(const std::string& path,
                                                                       const std::string& name) const
{
    const auto of = [](const std::unordered_map<std::string, Claim>& claims, const std::string& key) {
        std::vector<std::shared_ptr<const AppEntry>> found;
        if (const auto it = claims.find(key); it != claims.end()) {
            found.push_back(it->second.entry);
            found.insert(found.end(), it->second.tied.begin(), it->second.tied.end());
        }
        return found;
    };
    if (!path.empty()) {
        if (auto found = of(byProgramPath_, path); !found.empty()) return found;
        // Another user's program may be known only by the path it was started as.
        if (const auto resolved = realPath(path); resolved && *resolved != path)
            if (auto found = of(byProgramPath_, *resolved); !found.empty()) return found;
    }
    if (!name.empty()) return of(byProgramName_, name);
    return {};
}

std::vector<std::shared_ptr<const AppEntry>> DesktopEntries::relativeScriptClaimants(const std::string& written) const
{
    const auto it = byRelativeScript_.find(written);
    return it == byRelativeScript_.end() ? std::vector<std::shared_ptr<const AppEntry>>{} : it->second;
}

std::shared_ptr<const AppEntry> DesktopEntries::byProgram(const std::string& path, const std::string& name) const
{
    auto found = claimants(path, name);
    return found.size() == 1 ? std::move(found.front()) : nullptr;
}

}  // namespace lumetry
