/*
 * Turns sampled processes into lower-cased app ids, lower-cased names and a map from each absolute
 * path held open to a holder's name. The ids and names come from the samples alone, while the
 * paths are read afresh under `procRoot`, so a process that has ended since sampling can still add
 * its names but no paths. Working folders, descriptors and mapped files all pass through `hold`,
 * which filters and trims them alike.
 */
#include "probe/disk/RunningSetReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "core/base/LowerCase.h"
#include "core/base/PathParts.h"
#include "core/health/InterpreterScript.h"
#include "core/storage/PathComponents.h"
#include "probe/FileSource.h"
#include "probe/linux/ProcLink.h"
#include "probe/linux/ProcText.h"

namespace lumetry::RunningSetReader {

namespace {

// Only paths name files: "socket:[…]", "pipe:[…]", "anon_inode:…", "[heap]" don't.
void hold(std::map<std::string, std::string>& held, std::string path, const std::string& holder)
{
    if (path.empty() || path[0] != '/') return;
    path.resize(ProcLink::withoutDeleted(path).size());
    // The first holder of a path stays: when two processes have the same file open, the one
    // earlier in the samples is named.
    held.try_emplace(std::move(path), holder);
}

// The path column of /proc/PID/maps: what follows the fifth field.
void holdMapped(std::map<std::string, std::string>& held, const std::string& maps, const std::string& holder)
{
    std::size_t pos = 0;
    while (pos < maps.size()) {
        const std::string_view line = ProcText::nextLine(maps, pos);
        std::size_t at = 0;
        // Each turn skips the spaces before a field and stops at the space after it, so in
        // "7f00-7f10 r-xp 00000000 08:01 42   /opt/a b" five turns end just past 42 and the path
        // keeps its inner space. A line ending with its fifth field leaves npos and is skipped.
        for (int field = 0; field < 5 && at != std::string_view::npos; ++field) {
            at = line.find_first_not_of(' ', at);
            if (at != std::string_view::npos) at = line.find(' ', at);
        }
        if (at == std::string_view::npos) continue;
        at = line.find_first_not_of(' ', at);
        if (at != std::string::npos) hold(held, std::string(line.substr(at)), holder);
    }
}

}  // namespace

std::set<std::string> processNames(const std::vector<ProcessSample>& processes)
{
    std::set<std::string> names;
    for (const auto& process : processes) {
        if (process.entry && !process.entry->name.empty()) names.insert(lowerCase(process.entry->name));
        for (const AppEntry& other : process.otherClaimants)
            if (!other.name.empty()) names.insert(lowerCase(other.name));
        if (process.name.empty()) continue;
        const std::string name = lowerCase(process.name);
        names.insert(name);
        // A script's path is cut to its file name, so node running /usr/bin/npm adds both "node"
        // and "npm"; a module's name is kept whole.
        if (const auto run = InterpreterScript::of(name, process.arguments))
            names.insert(lowerCase(run->module ? run->target : PathParts::fileName(run->target)));
    }
    return names;
}

std::set<std::string> desktopIDs(const std::vector<ProcessSample>& processes)
{
    std::set<std::string> ids;
    for (const auto& process : processes) {
        if (process.entry && !process.entry->id.empty()) ids.insert(lowerCase(process.entry->id));
        for (const AppEntry& other : process.otherClaimants)
            if (!other.id.empty()) ids.insert(lowerCase(other.id));
    }
    return ids;
}

std::map<std::string, std::string> openPaths(const std::vector<ProcessSample>& processes, const std::string& procRoot,
                                             uid_t user)
{
    std::map<std::string, std::string> held;
    const FileSource files;
    std::string text;
    std::vector<std::string> fds;
    for (const auto& process : processes) {
        const std::string folder = procRoot + "/" + std::to_string(process.pid);
        struct stat st;
        // The folder's owner stands for the process's owner; a process already gone fails the stat
        // and adds nothing.
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != user) continue;
        if (files.readLink(folder + "/cwd", text)) hold(held, text, process.name);
        if (files.list(folder + "/fd", fds)) {
            for (const std::string& fd : fds) {
                if (files.readLink(folder + "/fd/" + fd, text)) hold(held, text, process.name);
            }
        }
        if (files.read(folder + "/maps", text)) holdMapped(held, text, process.name);
    }
    return held;
}

RunningSet read(const std::vector<ProcessSample>& processes, const std::string& procRoot, uid_t user)
{
    return RunningSet{.bundleIDs = desktopIDs(processes),
                      .names = processNames(processes),
                      .openPaths = openPaths(processes, procRoot, user)};
}

}  // namespace lumetry::RunningSetReader
