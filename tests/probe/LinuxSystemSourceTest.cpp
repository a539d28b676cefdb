#include "probe/linux/LinuxSystemSource.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "core/health/SnapshotBuilder.h"
#include "probe/SystemReader.h"
#include "probe/linux/DiskReader.h"
#include "probe/linux/ProcStat.h"
#include "tests/probe/FixtureMachine.h"

namespace lumetry {
namespace {

using test::FixtureMachine;

// Counts the identity reads and can refuse chosen files, like a process
// that is gone or a file the kernel withholds.
class CountingFiles : public FileSource {
public:
    mutable std::map<std::string, int> reads;
    std::vector<std::string> refused;

    bool read(const std::string& path, std::string& out) const override
    {
        ++reads[path];
        if (std::find(refused.begin(), refused.end(), path) != refused.end()) return false;
        return FileSource::read(path, out);
    }
    bool readKept(const std::string& path, KeptFile& file, std::string& out) const override
    {
        ++reads[path];
        if (std::find(refused.begin(), refused.end(), path) != refused.end()) return false;
        return FileSource::readKept(path, file, out);
    }
    bool readLink(const std::string& path, std::string& out) const override
    {
        ++reads[path];
        return FileSource::readLink(path, out);
    }
    int count(const std::string& path) const
    {
        auto it = reads.find(path);
        return it == reads.end() ? 0 : it->second;
    }
};

const ProcessSample* find(const std::vector<ProcessSample>& list, int pid)
{
    auto it = std::find_if(list.begin(), list.end(), [&](const ProcessSample& p) { return p.pid == pid; });
    return it == list.end() ? nullptr : &*it;
}

SystemReader readerOn(const FileSource& files, const SystemRoots& roots)
{
    return SystemReader(std::make_unique<LinuxSystemSource>(files, roots, 4096, 100),
                        {.now = [] { return Date{1'700'000'500}; }, .monotonic = [] { return 1.0; }});
}

TEST(LinuxSystemSourceTest, ReadsExactGroupValues)
{
    FixtureMachine m;
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);

    MemoryCounters memory{.physicalMemoryBytes = 8ull << 30,
                          .pageSize = 4096,
                          .freePages = 262144,
                          .internalPages = (2097152 + 65536) / 4,
                          .purgeablePages = 0,
                          .wiredPages = (131072 + 16384 + 32768 + 4096) / 4,
                          .compressorPages = (8192 * 1024 + 40960) / 4096,
                          .swapIns = 123 - 100,
                          .swapOuts = 456 - 200,
                          .swapUsedBytes = 1024 * 1024,
                          .pressureLevel = 1};
    EXPECT_EQ(source.memory(), memory);
    // busy = user+nice+system+irq+softirq+steal; total adds idle and iowait
    EXPECT_EQ(source.cpuTicks(), (CpuTicks{.busy = 19 + 34, .total = 19 + 101 + 34 + 203, .cores = 2}));
    EXPECT_EQ(source.diskTotals(), (DiskTotals{.read = 3000 * 512, .write = 1000 * 512}));
    EXPECT_EQ(source.bootTime(), Date{1'700'000'000});
    EXPECT_EQ(source.thermalState(), 2);  // at or over the passive trip
    EXPECT_FALSE(source.lowPowerMode());
    EXPECT_EQ(source.battery(), (BatteryReading{.percent = 57, .onBattery = false, .charging = true}));
}

TEST(LinuxSystemSourceTest, ReadsProcessesWithTheirIdentity)
{
    FixtureMachine m;
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    auto list = source.processes(Date{1'700'000'000});
    ASSERT_EQ(list.size(), 4u);

    const ProcessSample* prog = find(list, 100);
    ASSERT_TRUE(prog);
    EXPECT_EQ(*prog, (ProcessSample{.pid = 100,
                                    .name = "prog",
                                    .path = "/usr/bin/prog",
                                    .footprintBytes = (2048 + 512) * 1024,
                                    .cpuTimeNanos = 2'000'000'000,
                                    .diskReadBytes = 4096,
                                    .diskWriteBytes = 8192,
                                    .wakeups = 42,
                                    .arguments = {"/usr/bin/prog", "--flag", "a b"},
                                    .workingDirectory = "/home/me/project",
                                    .startTime = Date{1'700'000'005},
                                    .started = 500}));  // the clock ticks themselves: with the pid, the identity

    const ProcessSample* updated = find(list, 101);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->path, "/opt/app/updated");  // " (deleted)" dropped
    EXPECT_EQ(updated->name, "updated");
    EXPECT_TRUE(updated->arguments.empty());
    EXPECT_FALSE(updated->workingDirectory);
    EXPECT_EQ(updated->startTime, Date{1'700'000'012});  // 12.34 s after boot, whole seconds
    EXPECT_EQ(updated->started, 1234u);
}

// /proc/uptime gives seconds since boot cut to hundredths; a process already
// running began at or before the tick under the next hundredth.
TEST(LinuxSystemSourceTest, TheStartClockIsTheLastTickAProcessRunningNowCanHaveBegun)
{
    struct Case {
        std::string uptime;
        long ticksPerSecond;
        std::optional<std::uint64_t> clock;
    };
    const std::vector<Case> cases = {
        {"100.0 50.0\n", 100, 10'000}, {"4711.08 9.99\n", 100, 471'108}, {"5\n", 100, 500},
        {"1.00 0.5\n", 1024, 1'034},   {"1.99 0.5\n", 1000, 1'999},      {"", 100, std::nullopt},
        {"up 5\n", 100, std::nullopt}, {"5.x1 1\n", 100, std::nullopt},
    };
    for (const Case& c : cases) {
        FixtureMachine m;
        m.dir.write("proc/uptime", c.uptime);
        FileSource files;
        ProcessReader reader(files, m.roots().proc, c.ticksPerSecond);
        EXPECT_EQ(reader.startClock(), c.clock) << c.uptime;
    }
    FixtureMachine m;
    m.dir.remove("proc/uptime");
    FileSource files;
    EXPECT_EQ(readerOn(files, m.roots()).read().startClock, std::nullopt);
    m.dir.write("proc/uptime", "12.34 1.00\n");
    EXPECT_EQ(readerOn(files, m.roots()).read().startClock, 1'234u);
}

TEST(LinuxSystemSourceTest, KernelThreadsFoldIntoOneName)
{
    FixtureMachine m;
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    auto list = source.processes(std::nullopt);
    for (int pid : {2, 3}) {
        const ProcessSample* k = find(list, pid);
        ASSERT_TRUE(k) << pid;
        EXPECT_EQ(k->name, "kthreadd");
        EXPECT_EQ(k->path, "");
        EXPECT_TRUE(k->arguments.empty());
        EXPECT_EQ(k->diskReadBytes, 0u);
        EXPECT_FALSE(k->startTime);  // no boot time given
    }
}

TEST(LinuxSystemSourceTest, KernelThreadsShowAsOneAppRow)
{
    FixtureMachine m;
    FileSource files;
    double wall = 1'700'000'500;
    SystemReader reader(std::make_unique<LinuxSystemSource>(files, m.roots(), 4096, 100),
                        {.now = [&] { return Date{wall}; }, .monotonic = [&] { return wall; }});
    SnapshotBuilder builder;
    builder.ingest(reader.read());
    wall += 2;
    auto snapshot = builder.ingest(reader.read());
    ASSERT_TRUE(snapshot);
    auto kernel = std::find_if(snapshot->apps.begin(), snapshot->apps.end(),
                               [](const AppUsage& a) { return a.id == "proc:kthreadd"; });
    ASSERT_NE(kernel, snapshot->apps.end());
    EXPECT_EQ(kernel->processCount, 2);
    EXPECT_EQ(snapshot->apps.size(), 3u);  // the kernel, prog and updated
}

TEST(LinuxSystemSourceTest, AnotherUsersProcessIsNamedByItsCommandLine)
{
    // No exe link and no io file: as for another user's process without root.
    struct Case {
        std::string comm;
        std::string cmdline;  // NULs between the arguments
        std::string name;
        std::string path;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"systemd-journal", "/usr/lib/systemd/systemd-journald\0"s, "systemd-journald",
         "/usr/lib/systemd/systemd-journald"},
        {"cupsd", "/usr/sbin/cupsd\0-l\0"s, "cupsd", "/usr/sbin/cupsd"},
        // A script: the kernel names the script, the first word is its interpreter.
        {"backup", "/usr/bin/python3\0/usr/local/bin/backup\0"s, "backup", "/usr/bin/python3"},
        // Shorter than 15 bytes, so not cut: another name than the program's.
        {"foo", "/usr/bin/foobar\0"s, "foo", "/usr/bin/foobar"},
        {"sshd", "sshd: alice [priv]\0"s, "sshd", ""},
        {"Xorg", "Xorg\0:0\0"s, "Xorg", ""},
        {"zombie", "", "zombie", ""},
    };
    for (const Case& c : cases) {
        FixtureMachine m;
        m.addProcess(300, c.comm, 77);
        m.dir.write("proc/300/cmdline", c.cmdline);
        FileSource files;
        LinuxSystemSource source(files, m.roots(), 4096, 100);
        const auto list = source.processes(std::nullopt);
        const ProcessSample* p = find(list, 300);
        ASSERT_TRUE(p) << c.comm;
        EXPECT_EQ(p->name, c.name) << c.comm;
        EXPECT_EQ(p->path, c.path) << c.comm;
        EXPECT_EQ(p->cpuTimeNanos, 2'000'000'000u) << c.comm;
    }
}

// A zombie has ended and waits only to be reaped: it is left out, as if
// gone. A first thread that ended before the others shows as a zombie too,
// and that process runs on.
TEST(LinuxSystemSourceTest, AZombieIsLeftOutButAProcessWhoseFirstThreadEndedRunsOn)
{
    struct Case {
        char state;
        int threads;
        bool listed;
    };
    const Case cases[] = {{'S', 1, true}, {'Z', 1, false}, {'Z', 2, true}, {'Z', 3, true}};
    for (const Case& c : cases) {
        FixtureMachine m;
        m.addProcess(300, "pad", 77);
        m.dir.write("proc/300/stat", "300 (pad) " + std::string(1, c.state) +
                                         " 1 1 1 0 -1 4194560 10 0 0 0 150 50 0 0 20 0 " + std::to_string(c.threads) +
                                         " 0 77 1000 200 18446744073709551615\n");
        FileSource files;
        LinuxSystemSource source(files, m.roots(), 4096, 100);
        const auto list = source.processes(std::nullopt);
        EXPECT_EQ(find(list, 300) != nullptr, c.listed) << c.state << " with " << c.threads << " threads";
        EXPECT_TRUE(find(list, 100)) << c.state << " with " << c.threads << " threads";
    }
}

TEST(LinuxSystemSourceTest, AReadableExecutableOutranksTheCommandLine)
{
    FixtureMachine m;
    m.addProcess(302, "runner", 77);
    m.dir.symlink("/usr/bin/runner", "proc/302/exe");
    m.dir.write("proc/302/cmdline", std::string("/tmp/renamed\0", 13));
    m.addProcess(303, "sealed", 78);
    m.dir.symlink("/memfd:sealed (deleted)", "proc/303/exe");
    m.dir.write("proc/303/cmdline", std::string("/usr/bin/sealed\0", 16));
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    const auto list = source.processes(std::nullopt);
    ASSERT_TRUE(find(list, 302) && find(list, 303));
    EXPECT_EQ(find(list, 302)->name, "runner");
    EXPECT_EQ(find(list, 302)->path, "/usr/bin/runner");
    EXPECT_EQ(find(list, 303)->name, "sealed");
    EXPECT_EQ(find(list, 303)->path, "");
}

// Loop, RAM, zram, device-mapper and md devices stand on other storage:
// their traffic is never counted as the disks', whatever their folders hold.
TEST(LinuxSystemSourceTest, DiskTrafficCountsOnlyDevicesOfTheirOwn)
{
    FixtureMachine m;
    for (const char* name : {"loop1", "ram0", "zram1", "dm-0", "md127"}) {
        m.dir.mkdir(std::string("sys/block/") + name + "/device");
        m.dir.write(std::string("sys/block/") + name + "/stat", "  1 1 70000 1 1 1 90000 1 0 1 1\n");
    }
    m.dir.mkdir("sys/block/nvme0n1/device");
    m.dir.write("sys/block/nvme0n1/stat", "  1 1 2 1 1 1 4 1 0 1 1\n");
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    EXPECT_EQ(source.diskTotals(), (DiskTotals{.read = (3000 + 2) * 512, .write = (1000 + 4) * 512}));
}

TEST(LinuxSystemSourceTest, SwapCountsOnlyRealDevices)
{
    struct Case {
        std::string what;
        std::string swaps;                                      // entries after the header
        std::vector<std::pair<std::string, std::string>> zram;  // device, stat
        std::uint64_t swapIns, swapOuts, swapUsedBytes;
    };
    const std::string file = "/swapfile file 2097148 1024 -2\n";
    const std::string zram0 = "/dev/zram0 partition 4194300 999 100\n";
    const std::string zram1 = "/dev/zram1 partition 4194300 5 100\n";
    // vmstat: pswpin 500, pswpout 900; sectors of 512 bytes, pages of 4096.
    const Case cases[] = {
        {"zram only",
         zram0 + zram1,
         {{"zram0", "1 1 2400 1 1 1 4000 1 0 1 1"}, {"zram1", "1 1 1600 1 1 1 3200 1 0 1 1"}},
         0,
         0,
         0},
        // zram read a moment after vmstat, already a little ahead
        {"zram ahead", zram0, {{"zram0", "1 1 4008 1 1 1 7208 1 0 1 1"}}, 0, 0, 0},
        {"disk only", file, {}, 500, 900, 1024 * 1024},
        {"both", file + zram0, {{"zram0", "1 1 2400 1 1 1 3200 1 0 1 1"}}, 500 - 300, 900 - 400, 1024 * 1024},
    };
    for (const Case& c : cases) {
        FixtureMachine m;
        m.dir.remove("sys/block/zram0");
        m.dir.write("proc/vmstat", "pswpin 500\npswpout 900\n");
        m.dir.write("proc/swaps", "Filename\tType\tSize\tUsed\tPriority\n" + c.swaps);
        for (const auto& [device, stat] : c.zram) m.dir.write("sys/block/" + device + "/stat", stat + "\n");
        FileSource files;
        LinuxSystemSource source(files, m.roots(), 4096, 100);
        const auto memory = source.memory();
        ASSERT_TRUE(memory) << c.what;
        EXPECT_EQ(memory->swapIns, c.swapIns) << c.what;
        EXPECT_EQ(memory->swapOuts, c.swapOuts) << c.what;
        EXPECT_EQ(memory->swapUsedBytes, c.swapUsedBytes) << c.what;
    }
}

TEST(LinuxSystemSourceTest, SwapToZramNeverTurnsDiskActivityNegative)
{
    // Only zram swap, busy; the disk itself barely moves.
    FixtureMachine m;
    double wall = 1'700'000'500;
    FileSource files;
    SystemReader reader(std::make_unique<LinuxSystemSource>(files, m.roots(), 4096, 100),
                        {.now = [&] { return Date{wall}; }, .monotonic = [&] { return wall; }});
    auto machineAt = [&](std::uint64_t swapPages, std::uint64_t diskSectors) {
        m.dir.write("proc/vmstat",
                    "pswpin " + std::to_string(swapPages) + "\npswpout " + std::to_string(swapPages) + "\n");
        const std::string zramSectors = std::to_string(swapPages * 8);
        m.dir.write("sys/block/zram0/stat", "1 1 " + zramSectors + " 1 1 1 " + zramSectors + " 1 0 1 1\n");
        const std::string disk = std::to_string(diskSectors);
        m.dir.write("sys/block/vda/stat", "1 1 " + disk + " 1 1 1 " + disk + " 1 0 1 1\n");
    };
    SnapshotBuilder builder;
    machineAt(1000, 1000);
    builder.ingest(reader.read());
    wall += 2;
    machineAt(1000 + 50'000, 1000 + 8);  // 200 MB each way through zram, 4 KB of disk
    const auto snapshot = builder.ingest(reader.read());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->memory.swapTrafficBytesPerSecond(), 0.0);
    EXPECT_EQ(snapshot->disk.trafficBytesPerSecond(), 2 * 8 * 512 / 2.0);
    EXPECT_GE(snapshot->disk.trafficBytesPerSecond() - snapshot->memory.swapTrafficBytesPerSecond(), 0.0);
}

TEST(LinuxSystemSourceTest, CpuTimeOfALongBusyProcessDoesNotWrap)
{
    FixtureMachine m;
    // 200 million seconds of CPU at 100 ticks a second: ticks × 10⁹ would not fit 64 bits.
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "prog", 0, 20'000'000'000, 1, 500));
    m.dir.write("proc/101/stat", FixtureMachine::statLine(101, "updated", 0, UINT64_MAX, 5, 1234));
    FileSource files;
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    const auto list = source.processes(std::nullopt);
    ASSERT_TRUE(find(list, 100) && find(list, 101));
    EXPECT_EQ(find(list, 100)->cpuTimeNanos, 200'000'000'010'000'000u);
    EXPECT_EQ(find(list, 101)->cpuTimeNanos, UINT64_MAX);
}

TEST(LinuxSystemSourceTest, AProcessThatVanishesMidReadIsSkipped)
{
    FixtureMachine m;
    m.dir.mkdir("proc/400");  // listed, but its files are already gone
    CountingFiles files;
    files.refused = {m.dir / "proc/101/status"};  // went away between stat and status
    LinuxSystemSource source(files, m.roots(), 4096, 100);
    auto list = source.processes(std::nullopt);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(find(list, 400));
    EXPECT_FALSE(find(list, 101));
    EXPECT_TRUE(find(list, 100));
}

TEST(LinuxSystemSourceTest, IdentityIsReadOncePerProcessLifetime)
{
    FixtureMachine m;
    CountingFiles files;
    ProcessReader reader(files, m.roots().proc, 100);
    const std::string cmdline = m.dir / "proc/100/cmdline", cwd = m.dir / "proc/100/cwd",
                      stat = m.dir / "proc/100/stat";

    for (int i = 0; i < 3; ++i) reader.read(std::nullopt);
    EXPECT_EQ(files.count(cmdline), 1);
    EXPECT_EQ(files.count(cwd), 1);
    EXPECT_EQ(files.count(m.dir / "proc/100/exe"), 1);
    EXPECT_EQ(files.count(stat), 3);  // usage is read every time
    EXPECT_EQ(reader.cachedIdentities(), 4u);

    // The id reused by a new process (another start time) is read afresh.
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "prog", 0, 1, 1, 999));
    m.dir.write("proc/100/cmdline", std::string("newprog\0", 8));
    auto list = reader.read(std::nullopt);
    EXPECT_EQ(files.count(cmdline), 2);
    EXPECT_EQ(find(list, 100)->arguments, std::vector<std::string>{"newprog"});

    // A process gone from one reading leaves the cache.
    m.dir.remove("proc/101");
    reader.read(std::nullopt);
    EXPECT_EQ(reader.cachedIdentities(), 3u);

    // A listing that fails gives no processes and keeps no identities.
    m.dir.remove("proc");
    EXPECT_TRUE(reader.read(std::nullopt).empty());
    EXPECT_EQ(reader.cachedIdentities(), 0u);
}

// Another user's io file is refused: asked once per program, not per reading.
TEST(LinuxSystemSourceTest, ARefusedIoFileIsAskedOncePerProgram)
{
    FixtureMachine m;
    CountingFiles files;
    ProcessReader reader(files, m.roots().proc, 100);
    const std::string io = m.dir / "proc/100/io";
    files.refused = {io};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(find(reader.read(std::nullopt), 100)->diskReadBytes, 0u);
    EXPECT_EQ(files.count(io), 1);

    // A new program (a set-user-ID one, say) is asked again, and read once allowed.
    files.refused.clear();
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "newprog", 0, 1, 1, 999));
    reader.read(std::nullopt);
    EXPECT_EQ(files.count(io), 2);
}

TEST(LinuxSystemSourceTest, AKeptFileReadsWhatItHoldsNow)
{
    test::TempDir dir;
    dir.write("usage", "first\n");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    FileSource files;
    KeptFile kept;
    std::string text;
    ASSERT_TRUE(files.readKept(dir / "usage", kept, text));
    EXPECT_EQ(text, "first\n");
    EXPECT_TRUE(kept.isOpen());
    dir.write("usage", std::string(10000, 'x'));  // rewritten in place, longer than one read
    ASSERT_TRUE(files.readKept(dir / "usage", kept, text));
    EXPECT_EQ(text, std::string(10000, 'x'));
    dir.write("usage", "");
    ASSERT_TRUE(files.readKept(dir / "usage", kept, text));
    EXPECT_EQ(text, "");

    // Neither a missing file nor a pipe is read, and nothing stays open.
    for (const char* name : {"missing", "pipe"}) {
        KeptFile other;
        text = "old";
        EXPECT_FALSE(files.readKept(dir / name, other, text)) << name;
        EXPECT_EQ(text, "") << name;
        EXPECT_FALSE(other.isOpen()) << name;
    }
}

// The kernel hands a long /proc file such as a process's map over a page at
// a time: read afresh, it is read on to its end, not to the first short read.
TEST(LinuxSystemSourceTest, AFileHandedOverInPiecesIsReadWhole)
{
    struct Child {
        pid_t pid = -1;
        ~Child()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } child;
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        for (;;) ::pause();
    }
    // Stopped, the child's map stays the same between the reads below; running,
    // it may still be changing it (under the thread sanitizer its runtime sets
    // itself up again after the fork).
    ASSERT_EQ(::kill(child.pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::string maps = "/proc/" + std::to_string(child.pid) + "/maps";
    std::string whole;
    {
        std::ifstream in(maps, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string first(whole.size() + 4096, '\0');
    const int fd = ::open(maps.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd >= 0 ? ::read(fd, first.data(), first.size()) : -1;
    if (fd >= 0) ::close(fd);
    ASSERT_GT(n, 0);
    ASSERT_LT(static_cast<std::size_t>(n), whole.size()) << "handed over at once";
    std::string text, heldText, heldAgain;
    EXPECT_TRUE(FileSource().read(maps, text));
    EXPECT_EQ(text, whole);
    // Held open and read at offsets, as the machine-wide lists are each reading.
    KeptFile held;
    EXPECT_TRUE(FileSource().readKept(maps, held, heldText));
    EXPECT_EQ(heldText, whole);
    EXPECT_TRUE(FileSource().readKept(maps, held, heldAgain));
    EXPECT_EQ(heldAgain, whole);
}

// Each process's own usage, whether its files are kept open or opened for
// one reading because the descriptors allowed are spent.
TEST(LinuxSystemSourceTest, UsageIsEachProcesssOwnWithinAndBeyondTheKeptFiles)
{
    FixtureMachine m;
    FileSource files;
    for (std::size_t kept : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
        ProcessReader reader(files, m.roots().proc, 100, kept);
        for (unsigned long round = 1; round <= 3; ++round) {
            for (int pid : {2, 3, 100, 101})
                m.dir.write("proc/" + std::to_string(pid) + "/stat",
                            FixtureMachine::statLine(pid, "p", 0, round * 1000 + pid, 0, 7));
            const auto list = reader.read(std::nullopt);
            ASSERT_EQ(list.size(), 4u);
            for (const ProcessSample& s : list)
                EXPECT_EQ(s.cpuTimeNanos, (round * 1000 + s.pid) * 10'000'000) << kept << " " << s.pid;
            EXPECT_EQ(reader.keptProcesses(), std::min<std::size_t>(kept, 4));
        }
    }
}

// A process that ends between readings reads as gone, though its files
// were held open; the files go with it.
TEST(LinuxSystemSourceTest, AProcessThatEndsIsGoneThoughItsFilesWereKept)
{
    test::TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string pid = std::to_string(child);
    dir.symlink("/proc/" + pid, "proc/" + pid);
    FileSource files;
    ProcessReader reader(files, dir / "proc", 100);
    const auto alive = reader.read(std::nullopt);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0].pid, child);
    EXPECT_EQ(reader.keptProcesses(), 1u);

    EXPECT_TRUE(reader.read(std::nullopt).empty());
    EXPECT_TRUE(reader.read(std::nullopt).empty());
    EXPECT_EQ(reader.keptProcesses(), 0u);
}

// Appends a page to `path` every second, for ever: a quiet writer that
// spends far less than a clock tick on it.
[[noreturn]] void writeAPageEverySecond(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    static const char page[4096] = {};
    for (;;) {
        if (fd < 0 || ::write(fd, page, sizeof page) != static_cast<ssize_t>(sizeof page)) ::_exit(1);
        ::sleep(1);
    }
}

// A real quiet writer has its written bytes move in every reading, two
// seconds apart as the live loop reads, whether it writes from its first
// thread or from another while the first sleeps (the kernel's per-thread
// figures would miss that one).
TEST(LinuxSystemSourceTest, AQuietWritersBytesMoveInEveryReading)
{
    test::TempDir dir;
    struct Writer {
        pid_t pid = -1;
        ~Writer()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    };
    Writer writers[2];
    for (int i = 0; i < 2; ++i) {
        const std::string file = dir / ("written-" + std::to_string(i));
        writers[i].pid = ::fork();
        ASSERT_GE(writers[i].pid, 0);
        if (writers[i].pid == 0) {
            if (i == 0) writeAPageEverySecond(file.c_str());
            std::thread([&file] { writeAPageEverySecond(file.c_str()); }).detach();
            for (;;) ::pause();
        }
        dir.symlink("/proc/" + std::to_string(writers[i].pid), "proc/" + std::to_string(writers[i].pid));
    }
    FileSource files;
    ProcessReader reader(files, dir / "proc", 0, 0, &ProcessClock::kernel());
    std::uint64_t written[2] = {};
    for (int reading = 0; reading <= 10; ++reading) {
        if (reading > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto list = reader.read(std::nullopt);
        for (int i = 0; i < 2; ++i) {
            const ProcessSample* writer = find(list, writers[i].pid);
            ASSERT_TRUE(writer) << i << " " << reading;
            if (reading > 0) {
                EXPECT_GT(writer->diskWriteBytes, written[i]) << "writer " << i << ", reading " << reading;
            }
            written[i] = writer->diskWriteBytes;
        }
    }
}

// A reader of a /proc in `dir` that holds the machine's boot clock and the
// children a test links into it; `files` must outlive it.
SystemReader childrenReader(const test::TempDir& dir, const FileSource& files)
{
    dir.symlink("/proc/uptime", "proc/uptime");
    return SystemReader(std::make_unique<LinuxSystemSource>(files, SystemRoots{.proc = dir / "proc"}),
                        SystemReader::systemClocks());
}

// A real process begun just after a reading, which spends CPU time and
// writes before the next one, shows all of it in the first snapshot it is in.
TEST(LinuxSystemSourceTest, AProcessBegunBetweenTwoReadingsShowsWhatItDidInBetween)
{
    test::TempDir dir;
    FileSource files;
    SystemReader reader = childrenReader(dir, files);
    SnapshotBuilder builder;
    EXPECT_FALSE(builder.ingest(reader.read()));
    // Begun in a later clock tick (10 ms) than the reading's stamp; one begun
    // within that tick has a test of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    struct Child {
        pid_t pid = -1;
        ~Child()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } child;
    const std::string file = dir / "written";
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        const auto cpuNanos = [] {
            timespec t{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
        };
        while (cpuNanos() < 300'000'000) {}
        static const char block[1 << 20] = {};
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        for (int i = 0; i < 4; ++i)
            if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block)) ::_exit(1);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    dir.symlink("/proc/" + std::to_string(child.pid), "proc/" + std::to_string(child.pid));

    const SystemSample now = reader.read();
    ASSERT_EQ(now.processes.size(), 1u);
    const ProcessSample& q = now.processes[0];
    EXPECT_GE(q.diskWriteBytes, 4u << 20);
    EXPECT_GT(q.cpuTimeNanos, 0u);
    auto snapshot = builder.ingest(now);
    ASSERT_TRUE(snapshot);
    ASSERT_EQ(snapshot->apps.size(), 1u);
    // Everything it did since it began, over the interval.
    const AppUsage& app = snapshot->apps[0];
    EXPECT_DOUBLE_EQ(app.cpuCores * snapshot->interval, static_cast<double>(q.cpuTimeNanos) / 1e9);
    EXPECT_DOUBLE_EQ(app.diskBytesPerSecond * snapshot->interval,
                     static_cast<double>(q.diskReadBytes + q.diskWriteBytes));
}

// The boot clock moves on to the next tick while /proc is listed.
class ClockMovingWhileListed : public FileSource {
public:
    explicit ClockMovingWhileListed(const FixtureMachine& m) : m_(m) {}
    bool listKept(const std::string& folder, KeptFolder& kept, std::vector<std::string>& names) const override
    {
        const bool listed = FileSource::listKept(folder, kept, names);
        if (folder == m_.roots().proc) m_.dir.write("proc/uptime", moved);
        return listed;
    }
    std::string moved;

private:
    const FixtureMachine& m_;
};

// The first reading is stamped at tick 10,000 and lists the processes after
// that. Of two processes it did not list, the one begun in the stamp's own
// tick began after the stamp and shows all it did; the one begun in the tick
// before may have been running and shows nothing.
TEST(LinuxSystemSourceTest, AProcessBegunInTheStampsOwnTickAfterTheListingCountsFromZero)
{
    FixtureMachine m;
    ClockMovingWhileListed files(m);
    files.moved = "100.01 50.0\n";
    double wall = 1'700'000'100;
    SystemReader reader(std::make_unique<LinuxSystemSource>(files, m.roots(), 4096, 100),
                        {.now = [&wall] { return Date{wall}; }, .monotonic = [&wall] { return wall; }});
    SnapshotBuilder builder;
    const SystemSample first = reader.read();
    EXPECT_EQ(first.startClock, 10'000u);
    builder.ingest(first);

    // One second of CPU time each, and 8 KiB written.
    const std::pair<int, unsigned long> late[] = {{200, 10'000}, {201, 9'999}};
    for (const auto& [pid, started] : late) {
        const std::string p = "proc/" + std::to_string(pid);
        m.dir.write(p + "/stat", FixtureMachine::statLine(pid, "late", 0x00400100, 60, 40, started));
        m.dir.write(p + "/status", FixtureMachine::status(1024, 0, 0));
        m.dir.write(p + "/io", "read_bytes: 0\nwrite_bytes: 8192\n");
        m.dir.symlink("/usr/bin/late" + std::to_string(pid), p + "/exe");
    }
    m.dir.write("proc/uptime", "102.00 51.0\n");
    files.moved = "102.01 51.0\n";
    wall += 2;
    auto snapshot = builder.ingest(reader.read());
    ASSERT_TRUE(snapshot);
    std::map<std::string, double> cores, bytesPerSecond;
    for (const AppUsage& a : snapshot->apps) {
        cores[a.name] = a.cpuCores;
        bytesPerSecond[a.name] = a.diskBytesPerSecond;
    }
    EXPECT_DOUBLE_EQ(cores.at("late200"), 0.5);
    EXPECT_DOUBLE_EQ(bytesPerSecond.at("late200"), 4096);
    EXPECT_EQ(cores.at("late201"), 0);
    EXPECT_EQ(bytesPerSecond.at("late201"), 0);
}

// Runs `afterStamp` once, the moment a reading has read the clock its stamp's
// tick comes from: however long the rest of the reading takes on a loaded
// machine (or under a sanitizer), what it begins then begins in that tick.
struct StampHook : FileSource {
    mutable std::function<void()> afterStamp;
    bool read(const std::string& path, std::string& out) const override
    {
        const bool read = FileSource::read(path, out);
        after(path);
        return read;
    }
    bool readKept(const std::string& path, KeptFile& file, std::string& out) const override
    {
        const bool read = FileSource::readKept(path, file, out);
        after(path);
        return read;
    }
    void after(const std::string& path) const
    {
        if (afterStamp && path.ends_with("/uptime")) std::exchange(afterStamp, nullptr)();
    }
};

// A real process begun just after a reading took its stamp, within the tick
// the reading was stamped in, shows what it did in the first snapshot it is
// in. A child that still happens to begin in a later tick is put down and
// another one begun.
TEST(LinuxSystemSourceTest, AProcessBegunInThePreviousReadingsOwnTickShowsWhatItDid)
{
    test::TempDir dir;
    StampHook files;
    SystemReader reader = childrenReader(dir, files);
    struct Child {
        pid_t pid = -1;
        int go = -1, ready = -1;
        ~Child()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            for (int fd : {go, ready})
                if (fd >= 0) ::close(fd);
        }
    };
    const auto startTick = [](pid_t pid) -> std::optional<std::uint64_t> {
        std::string stat;
        if (!FileSource().read("/proc/" + std::to_string(pid) + "/stat", stat)) return std::nullopt;
        auto fields = ProcStat::parse(stat);
        return fields ? std::optional<std::uint64_t>(fields->starttime) : std::nullopt;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        int go[2], ready[2];
        ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        Child child;
        child.go = go[1];
        child.ready = ready[0];
        // Begun within the reading, after its stamp: its listing doesn't hold
        // it. Spawned, not forked: a fork copies this process's page tables,
        // which under the sanitizer can take longer than a tick.
        files.afterStamp = [&] {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, go[0], 3);
            posix_spawn_file_actions_adddup2(&actions, ready[1], 4);
            // Waits for the go, spends CPU time, says so, and waits on.
            const char* argv[] = {
                "sh", "-c", "read x <&3; i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done; echo x >&4; read x <&3",
                nullptr};
            if (::posix_spawn(&child.pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
                child.pid = -1;
            posix_spawn_file_actions_destroy(&actions);
        };
        SnapshotBuilder builder;
        const SystemSample before = reader.read();
        ::close(go[0]);
        ::close(ready[1]);
        ASSERT_TRUE(before.startClock);
        ASSERT_GT(child.pid, 0);
        EXPECT_TRUE(before.processes.empty());
        builder.ingest(before);
        if (startTick(child.pid) != before.startClock) continue;  // a tick later: not the case wanted

        char x = 0;
        ASSERT_EQ(::write(child.go, "\n", 1), 1);
        ASSERT_EQ(::read(child.ready, &x, 1), 1);
        dir.symlink("/proc/" + std::to_string(child.pid), "proc/" + std::to_string(child.pid));
        const SystemSample now = reader.read();
        ASSERT_EQ(now.processes.size(), 1u);
        const ProcessSample& q = now.processes[0];
        EXPECT_EQ(q.started, *before.startClock);
        EXPECT_GT(q.cpuTimeNanos, 0u);
        auto snapshot = builder.ingest(now);
        ASSERT_TRUE(snapshot);
        ASSERT_EQ(snapshot->apps.size(), 1u);
        EXPECT_DOUBLE_EQ(snapshot->apps[0].cpuCores * snapshot->interval, static_cast<double>(q.cpuTimeNanos) / 1e9);
        return;
    }
    FAIL() << "no child began within the tick of the reading before it";
}

TEST(LinuxSystemSourceTest, AProcessCaughtBeforeItStartsItsProgramIsReadAgainAfterwards)
{
    FixtureMachine m;
    CountingFiles files;
    ProcessReader reader(files, m.roots().proc, 100);
    const std::string cmdline = m.dir / "proc/100/cmdline";
    // Forked by a shell, not yet running its own program.
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "bash", 0, 1, 1, 500));
    m.dir.write("proc/100/cmdline", std::string("bash\0", 5));
    m.dir.remove("proc/100/exe");
    m.dir.symlink("/usr/bin/bash", "proc/100/exe");
    EXPECT_EQ(find(reader.read(std::nullopt), 100)->name, "bash");

    // Same pid and start time, now the program the shell started.
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "firefox-esr", 0, 1, 1, 500));
    m.dir.write("proc/100/cmdline", std::string("/usr/lib/firefox-esr/firefox-esr\0", 33));
    m.dir.remove("proc/100/exe");
    m.dir.symlink("/usr/lib/firefox-esr/firefox-esr", "proc/100/exe");
    for (int i = 0; i < 2; ++i) {
        auto list = reader.read(std::nullopt);
        EXPECT_EQ(find(list, 100)->name, "firefox-esr");
        EXPECT_EQ(find(list, 100)->arguments, std::vector<std::string>{"/usr/lib/firefox-esr/firefox-esr"});
    }
    EXPECT_EQ(files.count(cmdline), 2);  // once per program, not once per reading
}

// The kernel names a new program (exe, comm) before it gives it its command
// line: a process read in that moment has no arguments, and is read again at
// the next reading until it has them; then it is kept.
TEST(LinuxSystemSourceTest, AProcessReadBeforeItsArgumentsShowIsReadAgain)
{
    FixtureMachine m;
    CountingFiles files;
    ProcessReader reader(files, m.roots().proc, 100);
    const std::string cmdline = m.dir / "proc/100/cmdline";
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "python3", 0, 1, 1, 500));
    m.dir.write("proc/100/cmdline", "");
    m.dir.remove("proc/100/exe");
    m.dir.symlink("/usr/bin/python3", "proc/100/exe");
    for (int i = 0; i < 2; ++i) {
        const auto list = reader.read(std::nullopt);
        EXPECT_EQ(find(list, 100)->name, "python3");
        EXPECT_TRUE(find(list, 100)->arguments.empty());
    }
    EXPECT_EQ(files.count(cmdline), 2);

    m.dir.write("proc/100/cmdline", std::string("python3\0./mover.py\0", 19));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(find(reader.read(std::nullopt), 100)->arguments, (std::vector<std::string>{"python3", "./mover.py"}));
    EXPECT_EQ(files.count(cmdline), 3);
}

// Answers for the processes of a fixture /proc: a process's CPU clock is
// what the test sets, and one it never set answers nothing.
struct FixtureClock : ProcessClock {
    std::map<std::int32_t, std::uint64_t> nanos;
    mutable std::map<std::int32_t, int> asked;
    std::optional<std::uint64_t> cpuNanos(std::int32_t pid) const override
    {
        ++asked[pid];
        auto it = nanos.find(pid);
        return it == nanos.end() ? std::nullopt : std::optional<std::uint64_t>(it->second);
    }
};

void writeUsage(const FixtureMachine& m, unsigned long value)
{
    m.dir.write("proc/100/status", FixtureMachine::status(value, 1, value + 2));
    m.dir.write("proc/100/io",
                "read_bytes: " + std::to_string(value + 3) + "\nwrite_bytes: " + std::to_string(value + 4) + "\n");
}

// A process whose stat line stays the same (it ran less than a clock tick,
// without a page fault) still has its new disk bytes, wakeups and footprint
// in the next reading, whether its clock moved or no clock answers.
TEST(LinuxSystemSourceTest, EveryReadingShowsTheUsageOfNowThoughStatStaysTheSame)
{
    for (const bool clocked : {false, true}) {
        FixtureMachine m;
        CountingFiles files;
        FixtureClock clock;
        clock.nanos = {{100, 1'000}, {101, 5}, {2, 7}, {3, 9}};
        ProcessReader reader(files, m.roots().proc, 100, 0, clocked ? &clock : nullptr);
        writeUsage(m, 1000);
        reader.read(std::nullopt);
        for (unsigned long round = 1; round <= 3; ++round) {
            writeUsage(m, 1000 + round * 100);
            clock.nanos[100] += 2'000;
            const auto pList = reader.read(std::nullopt);
            const ProcessSample* p = find(pList, 100);
            ASSERT_TRUE(p) << clocked;
            EXPECT_EQ(p->footprintBytes, (1001 + round * 100) * 1024) << clocked << " " << round;
            EXPECT_EQ(p->wakeups, 1002 + round * 100) << clocked << " " << round;
            EXPECT_EQ(p->diskReadBytes, 1003 + round * 100) << clocked << " " << round;
            EXPECT_EQ(p->diskWriteBytes, 1004 + round * 100) << clocked << " " << round;
            EXPECT_EQ(p->cpuTimeNanos, 2'000'000'000u) << clocked << " " << round;
        }
        EXPECT_EQ(files.count(m.dir / "proc/100/status"), 4) << clocked;
        EXPECT_EQ(files.count(m.dir / "proc/100/io"), 4) << clocked;
    }
}

// A process whose clock stands still ran not once since the last reading:
// none of its files is read again, unless the machine moved pages behind
// the processes' backs since (a lazily freed page dropped, say), when its
// status is. A kernel thread has no memory of its own to read again.
TEST(LinuxSystemSourceTest, AProcessThatDidNotRunIsNotReadAgain)
{
    FixtureMachine m;
    CountingFiles files;
    FixtureClock clock;
    clock.nanos = {{100, 1'000}, {101, 5}, {2, 7}, {3, 9}};
    ProcessReader reader(files, m.roots().proc, 100, 0, &clock);
    const auto count = [&](const std::string& leaf) { return files.count(m.dir / ("proc/100/" + leaf)); };
    const auto counts = [&] { return std::vector<int>{count("stat"), count("status"), count("io")}; };
    writeUsage(m, 1000);
    reader.read(std::nullopt);

    // Files that say otherwise are not asked.
    m.dir.write("proc/100/status", FixtureMachine::status(480, 3, 5555));
    m.dir.write("proc/100/io", "read_bytes: 6666\nwrite_bytes: 7777\n");
    m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "my prog (x)", 0x00400100, 900, 50, 500));
    for (int i = 0; i < 2; ++i) {
        const auto stillList = reader.read(std::nullopt);
        const ProcessSample* still = find(stillList, 100);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->footprintBytes, 1001u * 1024);
        EXPECT_EQ(still->wakeups, 1002u);
        EXPECT_EQ(still->diskReadBytes, 1003u);
        EXPECT_EQ(still->diskWriteBytes, 1004u);
        EXPECT_EQ(still->cpuTimeNanos, 2'000'000'000u);
        EXPECT_EQ(still->name, "prog");
    }
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1}));

    // Lazily freed pages dropped somewhere: its footprint is read again, nothing else.
    m.dir.write("proc/vmstat", "nr_free_pages 1\npswpin 123\npswpout 456\npglazyfreed 1\n");
    const auto smallerList = reader.read(std::nullopt);
    const ProcessSample* smaller = find(smallerList, 100);
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->footprintBytes, 483u * 1024);
    EXPECT_EQ(smaller->wakeups, 5555u);  // the same file holds them
    EXPECT_EQ(smaller->diskWriteBytes, 1004u);
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));
    reader.read(std::nullopt);
    EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));

    // Once it runs, everything is read.
    clock.nanos[100] += 1;
    const auto ranList = reader.read(std::nullopt);
    const ProcessSample* ran = find(ranList, 100);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->diskReadBytes, 6666u);
    EXPECT_EQ(ran->diskWriteBytes, 7777u);
    EXPECT_EQ(ran->cpuTimeNanos, 9'500'000'000u);
    EXPECT_EQ(counts(), (std::vector<int>{2, 3, 2}));

    EXPECT_EQ(files.count(m.dir / "proc/2/stat"), 1);
    EXPECT_EQ(files.count(m.dir / "proc/2/status"), 1);
}

// Each kind of page move the kernel makes behind a sleeping process's back
// (pages swapped out or in, to a device or to zswap, lazily freed pages
// dropped, pages gathered into a huge one) has its status read again, and its
// footprint is what status says now; other counters of vmstat moving, or a
// name that merely starts like one of those, reads nothing.
TEST(LinuxSystemSourceTest, EachPageMoveBehindAQuietProcessMovesItsFootprint)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"pswpin", true},         {"pswpout", true},       {"zswpin", true},
        {"zswpout", true},        {"pglazyfreed", true},   {"thp_collapse_alloc", true},
        {"nr_free_pages", false}, {"pswpin_extra", false}, {"pgmajfault", false},
    };
    const auto vmstat = [](const std::string& moved) {
        std::string text;
        for (const char* counter : {"nr_free_pages", "pswpin", "pswpin_extra", "pswpout", "zswpin", "zswpout",
                                    "pgmajfault", "pglazyfreed", "thp_collapse_alloc"})
            text += std::string(counter) + (counter == moved ? " 8\n" : " 7\n");
        return text;
    };
    for (const auto& [counter, moves] : cases) {
        FixtureMachine m;
        CountingFiles files;
        FixtureClock clock;
        clock.nanos = {{100, 1'000}, {101, 5}, {2, 7}, {3, 9}};
        ProcessReader reader(files, m.roots().proc, 100, 0, &clock);
        m.dir.write("proc/vmstat", vmstat(""));
        reader.read(std::nullopt);
        reader.read(std::nullopt);

        m.dir.write("proc/100/status", FixtureMachine::status(1024, 1024, 42));
        m.dir.write("proc/vmstat", vmstat(counter));
        const auto list = reader.read(std::nullopt);
        const ProcessSample* quiet = find(list, 100);
        ASSERT_TRUE(quiet) << counter;
        EXPECT_EQ(quiet->footprintBytes, (moves ? 1024u + 1024 : 2048u + 512) * 1024) << counter;
        EXPECT_EQ(files.count(m.dir / "proc/100/status"), moves ? 2 : 1) << counter;
        EXPECT_EQ(files.count(m.dir / "proc/100/stat"), 1) << counter;
    }
}

// A process that ran in each of the last two readings is read whole without
// its clock being asked first, for as long as its CPU ticks, switches or disk
// bytes move; once they all stand still its clock is asked again, and a
// process that did not run is not read. Every reading shows what the files
// say now.
TEST(LinuxSystemSourceTest, ABusyProcessIsReadWithoutAskingItsClock)
{
    FixtureMachine m;
    CountingFiles files;
    FixtureClock clock;
    clock.nanos = {{100, 1'000}, {101, 5}, {2, 7}, {3, 9}};
    ProcessReader reader(files, m.roots().proc, 100, 0, &clock);
    struct Reading {
        std::uint64_t clock;  // after the reading before
        unsigned long ticks, usage;
        int asked, statReads;  // in all, after this reading
    };
    const std::vector<Reading> readings = {
        {1'000, 200, 1000, 1, 1},  // first seen
        {2'000, 201, 1001, 2, 2},  // ran
        {3'000, 202, 1002, 3, 3},  // ran again
        {4'000, 203, 1003, 3, 4},  // read unasked; its ticks moved
        {4'500, 203, 1004, 3, 5},  // read unasked; it ran less than a tick, its switches and bytes moved
        {5'000, 203, 1004, 3, 6},  // read unasked; nothing moved
        {5'000, 203, 1004, 4, 7},  // asked, and read: nothing to compare with
        {5'000, 203, 1004, 5, 7},  // asked: did not run
        {6'000, 203, 1005, 6, 8},  // ran less than a tick
    };
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Reading& r = readings[i];
        clock.nanos[100] = r.clock;
        m.dir.write("proc/100/stat", FixtureMachine::statLine(100, "my prog (x)", 0x00400100, r.ticks - 50, 50, 500));
        writeUsage(m, r.usage);
        const auto list = reader.read(std::nullopt);
        const ProcessSample* p = find(list, 100);
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->cpuTimeNanos, r.ticks * 10'000'000) << i;
        EXPECT_EQ(p->diskWriteBytes, r.usage + 4) << i;
        EXPECT_EQ(clock.asked[100], r.asked) << i;
        EXPECT_EQ(files.count(m.dir / "proc/100/stat"), r.statReads) << i;
    }
}

// A process whose clock no longer answers is gone, or another under its id:
// it is read afresh, and left out when its files are gone too.
TEST(LinuxSystemSourceTest, AProcessWhoseClockNoLongerAnswersIsReadAfresh)
{
    FixtureMachine m;
    CountingFiles files;
    FixtureClock clock;
    clock.nanos = {{100, 1'000}, {101, 5}, {2, 7}, {3, 9}};
    ProcessReader reader(files, m.roots().proc, 100, 0, &clock);
    writeUsage(m, 1000);
    reader.read(std::nullopt);
    clock.nanos.erase(100);
    files.refused = {m.dir / "proc/100/stat"};
    EXPECT_FALSE(find(reader.read(std::nullopt), 100));
    files.refused.clear();
    writeUsage(m, 2000);
    const auto againList = reader.read(std::nullopt);
    const ProcessSample* again = find(againList, 100);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->diskWriteBytes, 2004u);
    EXPECT_EQ(files.count(m.dir / "proc/100/io"), 2);
}

TEST(LinuxSystemSourceTest, AMissingFileMakesOnlyItsResourceUnavailable)
{
    struct Case {
        std::string removed;
        std::set<Resource> unavailable;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"proc/meminfo", {Resource::memory}},
        {"proc/vmstat", {Resource::memory}},
        {"proc/stat", {Resource::cpu}},
        {"sys/block", {Resource::diskActivity}},
        {"sys/block/vda/device", {Resource::diskActivity}},
        {"sys/class/thermal", {}},
        {"proc/pressure", {}},
        {"proc/swaps", {}},
    };
    for (const Case& c : cases) {
        FixtureMachine m;
        if (!c.removed.empty()) m.dir.remove(c.removed);
        FileSource files;
        SystemSample s = readerOn(files, m.roots()).read();
        EXPECT_EQ(s.unavailable, c.unavailable) << c.removed;
        EXPECT_EQ(s.processes.size(), 4u) << c.removed;
        if (c.removed == "proc/meminfo") {
            EXPECT_EQ(s.pageSize, 16384u);
            EXPECT_EQ(s.physicalMemoryBytes, 0u);
            EXPECT_EQ(s.pressureLevel, 1);
        }
        if (c.removed == "proc/stat") {
            EXPECT_EQ(s.coreCount, 1);
            EXPECT_EQ(s.bootTime, s.timestamp);
        }
    }
}

TEST(LinuxSystemSourceTest, AVolumeThatCannotBeAskedIsUnavailable)
{
    FixtureMachine m;
    SystemRoots roots = m.roots();
    roots.volume = m.dir / "no/such/volume";
    FileSource files;
    SystemSample s = readerOn(files, roots).read();
    EXPECT_EQ(s.unavailable, std::set<Resource>{Resource::diskSpace});
    EXPECT_EQ(s.diskTotalBytes, 0u);
}

TEST(LinuxSystemSourceTest, VolumeSpaceComesFromStatvfs)
{
    auto space = DiskReader::space("/");
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->free, space->total);
}

}  // namespace
}  // namespace lumetry
