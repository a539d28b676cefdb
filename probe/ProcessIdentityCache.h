#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/Date.h"

namespace lumetry {

// What a process is, fetched once per process lifetime.
struct ProcessDetails {
    std::uint64_t started = 0;  // the system's start value; with the pid, the process's identity
    // The kernel's short name when the identity was read. A process that
    // starts another program keeps its pid and start value but not this name.
    std::string kernelName;
    std::string name;
    std::string path;
    std::optional<Date> startTime;
    std::vector<std::string> arguments;
    std::optional<std::string> workingDirectory;
    // Read while the process was between its new program's name and its
    // arguments: made again when next asked.
    bool provisional = false;
};

// Identities by process id, compared with the start value so that a reused
// id never inherits a dead process's identity. Between readings it holds
// exactly the processes seen in the last one.
class ProcessIdentityCache {
public:
    void beginReading() { ++generation_; }

    // The cached identity of `pid` when it was made for the same start value
    // and kernel name and is not provisional, otherwise the one `make()`
    // returns, which is kept.
    // Marks `pid` seen.
    template <typename Make>
    const ProcessDetails& identity(std::int32_t pid, std::uint64_t started, std::string_view kernelName, Make&& make)
    {
        auto [it, inserted] = entries_.try_emplace(pid);
        Entry& e = it->second;
        if (inserted || e.identity.provisional || e.identity.started != started ||
            e.identity.kernelName != kernelName) {
            e.identity = make();
            e.identity.started = started;
            e.identity.kernelName = kernelName;
        }
        e.generation = generation_;
        return e.identity;
    }

    // Forgets every process not seen since beginReading().
    void endReading()
    {
        std::erase_if(entries_, [this](const auto& kv) { return kv.second.generation != generation_; });
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        ProcessDetails identity;
        std::uint64_t generation = 0;
    };
    std::unordered_map<std::int32_t, Entry> entries_;
    std::uint64_t generation_ = 0;
};

}  // namespace lumetry
