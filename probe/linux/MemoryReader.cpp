/*
 * Builds the memory counters from the kernel's text files, turning kB, sectors and bytes into
 * pages where a page count is wanted. The required values of meminfo and vmstat are checked first,
 * so a failure ends the work before the optional sources are touched. What the zram devices hold
 * and have moved is gathered next, because it enters both the compressor size and the swap counts.
 * PSI averages and the share of available memory are joined last into one level. Nothing is kept
 * between calls.
 */
#include "probe/linux/MemoryReader.h"

#include <charconv>
#include <string>
#include <vector>

#include "core/base/Saturating.h"
#include "probe/linux/ProcText.h"

namespace lumetry::MemoryReader {

namespace {

// "avg10=" of the line starting with `kind` ("some" or "full").
std::optional<double> average10(std::string_view psi, std::string_view kind)
{
    std::size_t pos = 0;
    while (pos < psi.size()) {
        std::string_view line = ProcText::nextLine(psi, pos);
        if (ProcText::word(line, 0) != kind) continue;
        std::size_t at = line.find("avg10=");
        if (at == std::string_view::npos) return std::nullopt;
        const char* first = line.data() + at + 6;
        double value = 0;
        // Parsing stops at the blank after the number: "avg10=1.53 avg60=0.87" gives 1.53.
        auto [ptr, ec] = std::from_chars(first, line.data() + line.size(), value);
        if (ec != std::errc{}) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// Swap in use on devices and files; compressed swap in memory is not disk.
std::uint64_t swapUsedBytes(std::string_view swaps)
{
    std::uint64_t used = 0;
    std::size_t pos = swaps.find('\n');  // header line
    while (pos != std::string_view::npos && pos + 1 < swaps.size()) {
        std::size_t start = pos + 1;
        pos = swaps.find('\n', start);
        std::string_view line = swaps.substr(start, pos == std::string_view::npos ? swaps.npos : pos - start);
        std::string_view name = ProcText::word(line, 0);
        // The position already stands at this line's break, so skipping the line still moves the
        // loop on.
        if (name.empty() || name.starts_with("/dev/zram")) continue;
        // The fourth column is the used size in KiB; a line without it adds nothing.
        used += ProcText::number(ProcText::word(line, 3)).value_or(0) * 1024;
    }
    return used;
}

// What the zram devices hold and what has moved through them since boot.
struct Zram {
    std::uint64_t usedBytes = 0;
    std::uint64_t readSectors = 0;
    std::uint64_t writtenSectors = 0;
};

Zram zram(const FileSource& files, const SystemRoots& roots)
{
    Zram sum;
    std::vector<std::string> devices;
    if (!files.list(roots.sys + "/block", devices)) return sum;
    std::string text;
    for (const std::string& dev : devices) {
        if (!dev.starts_with("zram")) continue;
        const std::string base = roots.sys + "/block/" + dev;
        // The third field of mm_stat is the memory the device takes in all, its overhead included,
        // not the size of the data stored in it.
        if (files.read(base + "/mm_stat", text)) sum.usedBytes += ProcText::number(ProcText::word(text, 2)).value_or(0);
        // Fields 3 and 7: 512-byte sectors read and written.
        if (files.read(base + "/stat", text)) {
            sum.readSectors += ProcText::number(ProcText::word(text, 2)).value_or(0);
            sum.writtenSectors += ProcText::number(ProcText::word(text, 6)).value_or(0);
        }
    }
    return sum;
}

// Swap traffic that reached a real device: the kernel's count includes pages
// swapped to zram, which are only compressed in memory.
std::uint64_t diskSwapPages(std::uint64_t swapped, std::uint64_t zramSectors, std::uint64_t pageSize)
{
    // With 4096-byte pages, 4000 sectors are 2048000 bytes or 500 pages, so 1200 swapped pages
    // leave 700 for real devices. The page size must not be zero, which read makes sure of.
    const std::uint64_t zramPages = saturatingMultiply(zramSectors, 512) / pageSize;
    return swapped > zramPages ? swapped - zramPages : 0;
}

}  // namespace

int pressureLevel(std::string_view psi, std::optional<double> availableShare)
{
    std::optional<double> some = average10(psi, "some");
    std::optional<double> full = average10(psi, "full");
    // An unknown share is below no limit, which leaves the decision to the PSI averages.
    auto below = [&](double limit) { return availableShare && *availableShare < limit; };
    // The critical limits come first, since values past them mostly pass the warning ones too. For
    // example, some 12, full 0.5 and a share of 0.4 miss every limit here and give 2 below.
    if ((full && *full >= 10) || below(0.03)) return 4;
    if ((some && *some >= 10) || (full && *full >= 1) || below(0.10)) return 2;
    return 1;
}

std::optional<MemoryCounters> read(const FileSource& files, const SystemRoots& roots, std::uint64_t pageSize)
{
    // The page counts below divide by it.
    if (pageSize == 0) return std::nullopt;
    std::string meminfo, vmstat;
    if (!files.read(roots.proc + "/meminfo", meminfo) || !files.read(roots.proc + "/vmstat", vmstat))
        return std::nullopt;
    auto kb = [&](std::string_view key) { return ProcText::field(meminfo, key); };
    auto total = kb("MemTotal"), memFree = kb("MemFree"), anon = kb("AnonPages");
    auto swapIns = ProcText::field(vmstat, "pswpin"), swapOuts = ProcText::field(vmstat, "pswpout");
    if (!total || !memFree || !anon || !swapIns || !swapOuts) return std::nullopt;

    auto pages = [&](std::uint64_t bytes) { return bytes / pageSize; };
    auto optionalKb = [&](std::string_view key) { return kb(key).value_or(0) * 1024; };

    MemoryCounters m;
    m.physicalMemoryBytes = *total * 1024;
    m.pageSize = pageSize;
    m.freePages = pages(*memFree * 1024);
    // Added up in bytes before dividing, so only one remainder is lost: 6 kB and 6 kB make three
    // 4096-byte pages, while dividing each first would give two.
    m.internalPages = pages(*anon * 1024 + optionalKb("Shmem"));
    m.purgeablePages = 0;  // Linux has no purgeable memory
    m.wiredPages = pages(optionalKb("SUnreclaim") + optionalKb("KernelStack") + optionalKb("PageTables") +
                         optionalKb("SecPageTables") + optionalKb("Percpu"));
    const Zram compressed = zram(files, roots);
    m.compressorPages = pages(optionalKb("Zswap") + compressed.usedBytes);
    m.swapIns = diskSwapPages(*swapIns, compressed.readSectors, pageSize);
    m.swapOuts = diskSwapPages(*swapOuts, compressed.writtenSectors, pageSize);

    std::string text;
    if (files.read(roots.proc + "/swaps", text)) m.swapUsedBytes = swapUsedBytes(text);

    std::optional<double> share;
    if (auto available = kb("MemAvailable"); available && *total > 0)
        share = static_cast<double>(*available) / static_cast<double>(*total);
    // The buffer served for the swaps file before; emptied, it gives no averages and the share
    // alone decides.
    if (!files.read(roots.proc + "/pressure/memory", text)) text.clear();
    m.pressureLevel = pressureLevel(text, share);
    return m;
}

}  // namespace lumetry::MemoryReader
