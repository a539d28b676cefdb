#include "probe/linux/DiskReader.h"

#include <string_view>
#include <sys/statvfs.h>
#include <vector>

#include "probe/linux/ProcText.h"

namespace lumetry::DiskReader {

namespace {

// Loop, RAM, zram, device-mapper and md devices stand on other storage and
// never have a device of their own: their names spare asking.
bool isVirtual(std::string_view name)
{
    for (std::string_view prefix : {"loop", "ram", "zram", "dm-", "md"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

std::optional<VolumeSpace> space(const std::string& path)
{
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    return VolumeSpace{.free = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize,
                       .total = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize};
}

std::optional<DiskTotals> totals(const FileSource& files, const SystemRoots& roots)
{
    std::vector<std::string> devices;
    if (!files.list(roots.sys + "/block", devices)) return std::nullopt;
    DiskTotals sum;
    bool seen = false;
    std::string text;
    for (const std::string& dev : devices) {
        if (isVirtual(dev)) continue;
        std::string base = roots.sys + "/block/" + dev;
        if (!files.exists(base + "/device") || !files.read(base + "/stat", text)) continue;
        // Fields 3 and 7 count 512-byte sectors whatever the device's block size.
        sum.read += ProcText::number(ProcText::word(text, 2)).value_or(0) * 512;
        sum.write += ProcText::number(ProcText::word(text, 6)).value_or(0) * 512;
        seen = true;
    }
    if (!seen) return std::nullopt;
    return sum;
}

}  // namespace lumetry::DiskReader
