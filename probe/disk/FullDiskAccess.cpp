#include "probe/disk/FullDiskAccess.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "probe/disk/DirectoryListing.h"

namespace lumetry::FullDiskAccess {

namespace {

constexpr int capDacReadSearch = 2;

bool mayReadEverything()
{
    if (::geteuid() == 0) return true;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        const std::uint64_t caps = std::stoull(line.substr(7), nullptr, 16);
        return (caps >> capDacReadSearch) & 1;
    }
    return false;
}

}  // namespace

State probe(const std::string& home)
{
    bool refused = false;
    for (const char* folder : {"Library/Mail", "Library/Safari", "Library/Messages"}) {
        const auto result = DirectoryListing::list(home + "/" + folder);
        if (result.hasEntries()) return State::granted;
        if (result.kind == DirectoryListing::Result::Kind::locked) refused = true;
    }
    return refused ? State::denied : State::unknown;
}

State state(const std::string& home)
{
    return mayReadEverything() ? State::granted : probe(home);
}

}  // namespace lumetry::FullDiskAccess
