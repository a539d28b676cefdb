/*
 * Writes a small /proc and /sys into a temporary folder, so that readers can be checked against
 * known numbers. Constructing the struct writes all of it; roots() then gives the paths to read
 * from, and tests overwrite, add or remove files before or between readings. The helpers that
 * format a process's stat and status text also serve tests that rewrite just one of those files.
 * Many figures are tied to exact results elsewhere, so changing one here moves what those tests
 * expect.
 */
#pragma once

#include <string>

#include "probe/linux/SystemRoots.h"
#include "tests/probe/TempDir.h"

namespace lumetry::test {

// A small machine laid out as /proc and /sys files: 2 cores, 8 GiB, one
// disk, swap to a file and to zram, one hot thermal zone, one battery on mains, and four processes:
// 100 a program with arguments, 101 a deleted executable, 2 and 3 kernel
// threads. Page size 4096, 100 ticks per second.
struct FixtureMachine {
    TempDir dir;

    FixtureMachine() { build(); }

    // The volume is the temporary folder itself, so its space comes from the real file system
    // beneath it and has no fixed value.
    SystemRoots roots() const { return {.proc = dir / "proc", .sys = dir / "sys", .volume = dir.str()}; }

    // The name is put in parentheses unescaped: "my prog (x)" gives "(my prog (x))", so a parser
    // must look for the last closing one. CPU time is utime plus stime: 150 and 50 ticks at 100
    // per second make 2 seconds.
    static std::string statLine(int pid, const std::string& comm, unsigned long flags, unsigned long utime,
                                unsigned long stime, unsigned long starttime)
    {
        // Fields 3 to 22; 9 flags, 14 utime, 15 stime, 22 starttime.
        return std::to_string(pid) + " (" + comm + ") S 1 1 1 0 -1 " + std::to_string(flags) + " 10 0 0 0 " +
               std::to_string(utime) + " " + std::to_string(stime) + " 0 0 20 0 1 0 " + std::to_string(starttime) +
               " 1000 200 18446744073709551615\n";
    }

    // VmRSS and the involuntary switches are fixed decoys. The footprint is RssAnon plus VmSwap,
    // so 2048 and 512 give 2560 kB, and wakeups are the voluntary switches alone.
    static std::string status(unsigned long rssAnonKb, unsigned long swapKb, unsigned long voluntary)
    {
        return "Name:\tx\nVmRSS:\t999 kB\nRssAnon:\t" + std::to_string(rssAnonKb) + " kB\nVmSwap:\t" +
               std::to_string(swapKb) + " kB\nvoluntary_ctxt_switches:\t" + std::to_string(voluntary) +
               "\nnonvoluntary_ctxt_switches:\t7\n";
    }

    // Writes no cmdline, exe or cwd; the caller adds those a test needs. A kernel thread gets no
    // io file and no memory of its own.
    void addProcess(int pid, const std::string& comm, unsigned long starttime, bool kernelThread = false) const
    {
        std::string p = "proc/" + std::to_string(pid);
        dir.write(p + "/stat", statLine(pid, comm, kernelThread ? 0x00208040 : 0x00400100, 150, 50, starttime));
        dir.write(p + "/status", kernelThread ? status(0, 0, 3) : status(2048, 512, 42));
        if (!kernelThread) dir.write(p + "/io", "rchar: 1\nwchar: 2\nread_bytes: 4096\nwrite_bytes: 8192\n");
    }

    void build() const
    {
        dir.write("proc/meminfo",
                  "MemTotal:        8388608 kB\nMemFree:         1048576 kB\nMemAvailable:    4194304 kB\n"
                  "Shmem:             65536 kB\nAnonPages:       2097152 kB\nKernelStack:       16384 kB\n"
                  "PageTables:        32768 kB\nSecPageTables:         0 kB\nSUnreclaim:       131072 kB\n"
                  "Percpu:             4096 kB\nZswap:              8192 kB\n");
        dir.write("proc/vmstat", "nr_free_pages 1\npswpin 123\npswpout 456\npswpin_extra 9\n");
        // Only the file's 1024 kB count as used swap; the 999 kB on zram stay in memory and are
        // left out.
        dir.write("proc/swaps", "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                                "/swapfile                               file\t\t2097148\t\t1024\t\t-2\n"
                                "/dev/zram0                              partition\t4194300\t\t999\t\t100\n");
        dir.write("proc/pressure/memory",
                  "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
        // Busy time leaves out idle and iowait: 19 ticks for cpu0 and 34 for cpu1, out of 120 and
        // 237. The 5 near the end of cpu1 is guest time, which the kernel already includes in user
        // time, so it must not be added again.
        dir.write("proc/stat", "cpu  30 6 12 300 4 2 2 1 0 0\n"
                               "cpu0 10 2 5 100 1 1 1 0 0 0\n"
                               "cpu1 20 4 7 200 3 1 1 1 5 0\n"
                               "intr 1 2 3\nbtime 1700000000\nprocesses 9\n");
        dir.write("sys/block/vda/stat", "  74708 14751 3000 15398 14238 12080 1000 5406 0 10788 21412\n");
        dir.mkdir("sys/block/vda/device");
        dir.write("sys/block/loop0/stat", "  1 1 7777 1 1 1 7777 1 0 1 1\n");
        // Swap to zram moved 100 pages in and 200 out of the vmstat counts.
        dir.write("sys/block/zram0/stat", "  1 1 800 1 1 1 1600 1 0 1 1\n");
        // The 40960 bytes zram occupies join the 8192 kB of Zswap in meminfo: 10 and 2048 pages,
        // 2058 compressed pages in all.
        dir.write("sys/block/zram0/mm_stat", "  65536 16384 40960 0 40960 0 0 0 0\n");
        dir.write("sys/class/thermal/thermal_zone0/temp", "86000\n");
        dir.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "passive\n");
        dir.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "85000\n");
        dir.write("sys/class/thermal/thermal_zone0/trip_point_1_type", "critical\n");
        dir.write("sys/class/thermal/thermal_zone0/trip_point_1_temp", "105000\n");
        dir.write("sys/class/power_supply/AC/type", "Mains\n");
        dir.write("sys/class/power_supply/AC/online", "1\n");
        dir.write("sys/class/power_supply/BAT0/type", "Battery\n");
        dir.write("sys/class/power_supply/BAT0/capacity", "57\n");
        dir.write("sys/class/power_supply/BAT0/status", "Charging\n");
        dir.write("sys/firmware/acpi/platform_profile", "balanced\n");

        addProcess(100, "my prog (x)", 500);
        // The length is given because the arguments are parted by NULs, and a plain literal would
        // end at the first.
        dir.write("proc/100/cmdline", std::string("/usr/bin/prog\0--flag\0a b\0", 24));
        dir.symlink("/usr/bin/prog", "proc/100/exe");
        dir.symlink("/home/me/project", "proc/100/cwd");
        addProcess(101, "updated", 1234);
        dir.write("proc/101/cmdline", "");
        dir.symlink("/opt/app/updated (deleted)", "proc/101/exe");
        addProcess(2, "kworker/0:1", 1, true);
        addProcess(3, "ksoftirqd/0", 2, true);
        // A folder whose name is no number must not be listed as a process.
        dir.mkdir("proc/self");
        dir.write("proc/uptime", "100.0 50.0\n");
    }
};

}  // namespace lumetry::test
