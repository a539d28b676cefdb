#pragma once

#include <filesystem>
#include <string>

namespace lumetry::bench {

// A database path in a scratch folder, with any earlier file and its WAL removed.
inline std::string scratchDatabase(const char* name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumetry-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return path;
}

}  // namespace lumetry::bench
