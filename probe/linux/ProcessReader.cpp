#include "probe/linux/ProcessReader.h"

#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

#include "core/base/PathParts.h"
#include "core/base/Saturating.h"
#include "core/base/Utf8.h"
#include "probe/linux/ProcLink.h"
#include "probe/linux/ProcStat.h"
#include "probe/linux/ProcText.h"

namespace lumetry {

namespace {

constexpr std::uint64_t kernelThreadFlag = 0x00200000;  // PF_KTHREAD

// Readings in a row a process must have run in before its clock is no longer asked.
constexpr unsigned busyReadings = 2;

// The three figures taken from /proc/PID/status, found in one pass over its
// fifty-odd lines.
struct StatusFields {
    std::uint64_t rssAnon = 0, swap = 0, voluntarySwitches = 0;
};

StatusFields parseStatus(std::string_view text)
{
    StatusFields f;
    // In the order status lists them, each at the start of a line (the
    // first line holds the name, never one of these).
    const std::pair<std::string_view, std::uint64_t*> wanted[] = {
        {"\nRssAnon:", &f.rssAnon}, {"\nVmSwap:", &f.swap}, {"\nvoluntary_ctxt_switches:", &f.voluntarySwitches}};
    std::size_t from = 0;
    for (const auto& [key, value] : wanted) {
        std::size_t at = text.find(key, from);
        if (at == std::string_view::npos) at = text.find(key);  // not where the kernel puts it
        if (at == std::string_view::npos) continue;
        from = at + key.size();
        *value = ProcText::number(text.substr(from, text.find('\n', from) - from)).value_or(0);
    }
    return f;
}

// Ticks to nanoseconds, exact, without the product ticks × 10⁹ overflowing
// for a long-lived busy process; beyond 584 years it stops at the maximum.
std::uint64_t nanoseconds(std::uint64_t ticks, std::uint64_t ticksPerSecond)
{
    constexpr std::uint64_t perSecond = 1'000'000'000;
    return saturatingAdd(saturatingMultiply(ticks / ticksPerSecond, perSecond),
                         ticks % ticksPerSecond * perSecond / ticksPerSecond);
}

bool isDigits(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whether the kernel's name of a process, kept to 15 bytes, is the start of
// (or all of) a program's file name.
bool isCutNameOf(std::string_view comm, std::string_view fileName)
{
    constexpr std::size_t kept = 15;  // TASK_COMM_LEN less its terminator
    if (comm.empty() || !fileName.starts_with(comm)) return false;
    return fileName.size() == comm.size() || comm.size() == kept;
}

// How many processes may keep their three usage files open: half the
// descriptors the program may hold, the rest left for everything else. The
// customary soft limit of 1024 only guards programs that use select(); this
// one polls, so it takes up to the hard limit first.
std::size_t keptProcessesAllowed()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    constexpr rlim_t enough = 1 << 16;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < enough && limit.rlim_cur < limit.rlim_max) {
        const rlimit raised{std::min(limit.rlim_max, enough), limit.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const rlim_t descriptors = std::min(limit.rlim_cur, enough);
    return static_cast<std::size_t>(descriptors / 2 / 3);
}

}  // namespace

ProcessReader::ProcessReader(const FileSource& files, std::string procRoot, long ticksPerSecond,
                             std::size_t keptProcesses, const ProcessClock* clock, const FileSource* machineFiles)
    : files_(files),
      machine_(machineFiles ? *machineFiles : files),
      root_(std::move(procRoot)),
      clock_(clock),
      keptLimit_(keptProcesses > 0 ? keptProcesses : keptProcessesAllowed())
{
    if (ticksPerSecond <= 0) ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    ticksPerSecond_ = ticksPerSecond > 0 ? static_cast<std::uint64_t>(ticksPerSecond) : 100;
}

std::vector<ProcessSample> ProcessReader::read(std::optional<Date> bootTime)
{
    std::vector<ProcessSample> out;
    identities_.beginReading();
    ++generation_;
    // A listing that fails lists nothing, and the caches then hold nothing either.
    if (!files_.listKept(root_, procFolder_, names_)) names_.clear();
    out.reserve(names_.size());
    const std::optional<std::uint64_t> pagesMoved = pagesMovedBehindProcesses();
    const bool footprintsMayHaveMoved = !pagesMoved || !pagesMoved_ || *pagesMoved != *pagesMoved_;
    pagesMoved_ = pagesMoved;
    Kept passing;  // for processes beyond the limit: opened, read and closed
    for (const std::string& name : names_) {
        if (!isDigits(name)) continue;
        auto pidValue = ProcText::number(name);
        if (!pidValue || *pidValue == 0 || *pidValue > INT32_MAX) continue;
        const auto pid = static_cast<std::int32_t>(*pidValue);
        dir_.assign(root_).append("/").append(name);
        Kept* kept = &passing;
        if (auto it = kept_.find(pid); it != kept_.end()) {
            kept = &it->second;
        } else if (kept_.size() < keptLimit_) {
            kept = &kept_[pid];
        } else {
            // Still open from the previous process, whose files these are not.
            passing.stat.close();
            passing.status.close();
            passing.io.close();
            passing.known = false;
        }
        const bool isPassing = kept == &passing;

        // Asked before the files: whatever the process does while they are
        // read moves its clock past the value kept, and so is read next time.
        // One busy in each of the last readings most likely ran again and is
        // read whatever its clock says: the question is saved.
        const bool askClock = clock_ && !isPassing && kept->busy < busyReadings;
        const std::optional<std::uint64_t> clock = askClock ? clock_->cpuNanos(pid) : std::nullopt;
        const bool ran = !kept->known || !clock || kept->clock != clock;
        // What it had done by the last reading: unasked, a counter that moved says it ran.
        const bool clockMoved = ran && kept->known && clock && kept->clock;
        const Figures before = kept->figures;
        const std::uint64_t ticksBefore = kept->ticks;
        const bool wasKnown = kept->known;
        if (ran) {
            if (!readKept(kept->stat, "/stat", stat_)) continue;
            auto stat = ProcStat::parse(stat_);
            // Without status the process is gone; one that ended and waits to
            // be reaped is gone as well, whatever it was.
            if (!stat || ProcStat::ended(*stat) || !readStatus(*kept)) continue;
            kept->clock = clock;
            kept->started = stat->starttime;
            kept->ticks = saturatingAdd(stat->utime, stat->stime);
            kept->comm.assign(stat->comm);
            kept->kernelThread = (stat->flags & kernelThreadFlag) != 0;
        } else if (footprintsMayHaveMoved && !kept->kernelThread && !readStatus(*kept)) {
            continue;
        }
        kept->generation = generation_;  // one that cannot be read keeps no files

        // A program caught between fork and exec is read again once the
        // kernel names it after its new program, which runs to get there.
        const ProcessDetails& id = identities_.identity(pid, kept->started, kept->comm, [&] {
            // It may run as another user: its io is asked again.
            kept->ioRefused = false;
            return makeIdentity(dir_, kept->comm, kept->kernelThread, kept->started, bootTime);
        });
        if (ran) {
            readIo(*kept, isPassing);
            kept->known = true;
            // Unasked and standing still, it may have slept: its clock is asked again next time.
            const Figures& f = kept->figures;
            const bool moved = kept->ticks != ticksBefore || f.voluntarySwitches != before.voluntarySwitches ||
                               f.readBytes != before.readBytes || f.writeBytes != before.writeBytes;
            const bool surelyRan = wasKnown && (clockMoved || (!askClock && moved));
            kept->busy = surelyRan ? std::min(kept->busy + 1, busyReadings) : 0;
        } else {
            kept->busy = 0;
        }

        ProcessSample s;
        s.pid = pid;
        s.name = id.name;
        s.path = id.path;
        s.arguments = id.arguments;
        s.workingDirectory = id.workingDirectory;
        s.startTime = id.startTime;
        s.started = kept->started;
        const Figures& f = kept->figures;
        s.footprintBytes = saturatingMultiply(saturatingAdd(f.rssAnonKb, f.swapKb), 1024);
        // Linux counts no wakeups per process; voluntary switches are the nearest measure.
        s.wakeups = f.voluntarySwitches;
        s.cpuTimeNanos = nanoseconds(kept->ticks, ticksPerSecond_);
        s.diskReadBytes = f.readBytes;
        s.diskWriteBytes = f.writeBytes;
        out.push_back(std::move(s));
    }
    std::erase_if(kept_, [this](const auto& entry) { return entry.second.generation != generation_; });
    identities_.endReading();
    return out;
}

std::optional<std::uint64_t> ProcessReader::startClock()
{
    if (!machine_.read(root_ + "/uptime", uptime_)) return std::nullopt;
    // Seconds since boot, cut to hundredths ("4711.08 ...").
    const std::string_view text = ProcText::word(uptime_, 0);
    const std::size_t dot = text.find('.');
    const auto seconds = ProcText::number(text.substr(0, dot));
    if (!seconds || (dot != std::string_view::npos && dot + 1 == text.size())) return std::nullopt;
    std::uint64_t hundredths = saturatingMultiply(*seconds, 100);
    if (dot != std::string_view::npos) {
        const std::string_view digits = text.substr(dot + 1, 2);
        for (std::size_t i = 0; i < 2; ++i) {
            const char c = i < digits.size() ? digits[i] : '0';
            if (c < '0' || c > '9') return std::nullopt;
            hundredths = saturatingAdd(hundredths, static_cast<std::uint64_t>(c - '0') * (i == 0 ? 10 : 1));
        }
    }
    // The moment lies below the next hundredth; a process already running
    // started in a tick that began before it.
    return (saturatingMultiply(hundredths + 1, ticksPerSecond_) + 99) / 100 - 1;
}

std::optional<std::uint64_t> ProcessReader::pagesMovedBehindProcesses()
{
    // Pages swapped out or in (to a device, to zswap), lazily freed pages
    // dropped, and pages gathered into a huge page by khugepaged. Whatever
    // else changes a footprint is the process's own doing; a counter the
    // kernel lacks never moves.
    static constexpr std::string_view counters[] = {"pswpin",  "pswpout",     "zswpin",
                                                    "zswpout", "pglazyfreed", "thp_collapse_alloc"};
    if (!machine_.read(root_ + "/vmstat", vmstat_)) return std::nullopt;
    std::uint64_t moved = 0;
    for (std::string_view counter : counters)
        moved = saturatingAdd(moved, ProcText::field(vmstat_, counter).value_or(0));
    return moved;
}

bool ProcessReader::readStatus(Kept& kept)
{
    if (!readKept(kept.status, "/status", status_)) return false;
    const StatusFields status = parseStatus(status_);
    kept.figures.rssAnonKb = status.rssAnon;
    kept.figures.swapKb = status.swap;
    kept.figures.voluntarySwitches = status.voluntarySwitches;
    return true;
}

void ProcessReader::readIo(Kept& kept, bool passing)
{
    Figures& f = kept.figures;
    f.readBytes = f.writeBytes = 0;
    // Refused for other users' processes: those count no disk bytes.
    if (kept.kernelThread || kept.ioRefused) return;
    if (readKept(kept.io, "/io", io_)) {
        f.readBytes = ProcText::field(io_, "read_bytes").value_or(0);
        f.writeBytes = ProcText::field(io_, "write_bytes").value_or(0);
    } else {
        kept.ioRefused = !passing;
    }
}

bool ProcessReader::readKept(KeptFile& file, const char* leaf, std::string& text)
{
    path_.assign(dir_).append(leaf);
    return files_.readKept(path_, file, text);
}

ProcessDetails ProcessReader::makeIdentity(const std::string& dir, std::string_view comm, bool kernelThread,
                                           std::uint64_t started, std::optional<Date> bootTime)
{
    ProcessDetails id;
    if (bootTime)
        id.startTime = Date{std::floor(bootTime->secondsSince1970) + static_cast<double>(started / ticksPerSecond_)};
    if (kernelThread) {
        id.name = kernelThreadName;
        return id;
    }
    const bool exeRead = files_.readLink(dir + "/exe", scratch_);
    if (exeRead) {
        const std::string_view target = ProcLink::withoutDeleted(scratch_);
        // A program run from an anonymous memory file has no path to show.
        if (!target.starts_with("/memfd:")) id.path = Utf8::repaired(target);
    }
    id.name = id.path.empty() ? Utf8::repaired(comm) : std::string(PathParts::fileName(id.path));
    if (files_.read(dir + "/cmdline", scratch_)) {
        std::string_view rest = scratch_;
        // Another user's executable is refused, but everyone may read the
        // command line: an absolute first word names the program.
        if (!exeRead && rest.starts_with('/')) {
            const std::string_view program = rest.substr(0, rest.find('\0'));
            id.path = Utf8::repaired(program);
            if (isCutNameOf(comm, PathParts::fileName(program))) id.name = Utf8::repaired(PathParts::fileName(program));
        }
        while (!rest.empty()) {
            std::size_t nul = rest.find('\0');
            id.arguments.push_back(Utf8::repaired(rest.substr(0, nul)));
            if (nul == std::string_view::npos) break;
            rest.remove_prefix(nul + 1);
        }
    }
    if (files_.readLink(dir + "/cwd", scratch_) && !scratch_.empty()) id.workingDirectory = Utf8::repaired(scratch_);
    // The kernel names a new program before it gives it its arguments: an
    // empty command line may be one read in that moment.
    id.provisional = id.arguments.empty();
    return id;
}

}  // namespace lumetry
