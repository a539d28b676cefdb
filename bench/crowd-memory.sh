#!/bin/sh
# What the application keeps after a crowd of processes came and went, on a
# real X server with a tray (Xvfb and trayer, as the desktop tests make them):
# a later launch (window closed, at rest) settles for SETTLE seconds (default
# 60), its resident memory is taken; CROWD sleeping processes (default 3000) then live for CROWD_SECONDS
# (default 30), and are ended; resident memory is printed every 10 s for
# AFTER seconds (default 90). What is kept for each process should be let go
# with the process, so the figure comes back near the resting one.
# Usage: bench/crowd-memory.sh [path/to/lumetry]
set -eu
lumetry=$(realpath "${1:-build/lumetry}")
crowd=${CROWD:-3000}
crowd_seconds=${CROWD_SECONDS:-30}
after=${AFTER:-90}

desktop_name=crowd-memory
. "$(dirname "$0")/../tests/support/x-desktop.sh"

launch() {
    mkdir -p "$HOME/run" && chmod 700 "$HOME/run"
    XDG_RUNTIME_DIR=$HOME/run "$lumetry" > /dev/null 2>> "$scratch/lumetry.err" &
    echo $!
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The later launch: a first one sets the flag and is ended.
first=$(launch); pids="$pids $first"
within 300 tray_icon_shown || fail "no tray icon on the first launch"
# Launched from a subshell, it is no child of this one to wait for: the next
# launch must not find it still holding the single-instance lock.
first_gone() { ! kill -0 "$first" 2>/dev/null; }
sleep 2; kill "$first"; within 100 first_gone || fail "the first launch didn't end"
app=$(launch); pids="$pids $app"
within 300 tray_icon_shown || fail "no tray icon"
sleep "${SETTLE:-60}"
rest=$(rss_kb "$app")
echo "at rest: $(mb "$rest") MB"
# HEAP_PROBE=1: the C library's own count of the heap, in use and free, from gdb.
heap_probe() {
    [ -n "${HEAP_PROBE:-}" ] || return 0
    gdb -p "$app" -batch -ex 'call (void)malloc_stats()' > /dev/null 2>&1
    echo "  heap ($1): $(tail -n 3 "$scratch/lumetry.err" | tr '\n' ' ')"
    if [ -n "${ARENAS:-}" ]; then
        gdb -p "$app" -batch -ex 'call (int)malloc_info(0, stderr)' > /dev/null 2>&1
        # Per heap: what it holds from the system and what of it is free, in kB.
        awk -F'"' '/^<malloc version/ { n = 0; out = "" } /<heap nr=/ { h = $2; free = 0 }
            /<total type="(fast|rest)"/ { free += $6 } /<system type="current"/ && h != "" { out = out sprintf(" [%s] %d/%d", h, ($4 - free) / 1024, $4 / 1024); h = "" }
            END { print "    arenas (in use/held kB):" out }' "$scratch/lumetry.err"
    fi
}
heap_probe rest

# The crowd: one shell holds CROWD sleepers and ends them together.
sh -c "i=0; all=; while [ \$i -lt $crowd ]; do sleep 100000 & all=\"\$all \$!\"; i=\$((i + 1)); done; sleep $crowd_seconds; kill \$all; wait" &
crowd_pid=$!; pids="$pids $crowd_pid"
peak=0
while kill -0 "$crowd_pid" 2>/dev/null; do
    r=$(rss_kb "$app"); [ "$r" -gt "$peak" ] && peak=$r
    sleep 2
done
echo "with $crowd processes: peak $(mb "$peak") MB"
t=0
while [ "$t" -lt "$after" ]; do
    sleep 10; t=$((t + 10))
    r=$(rss_kb "$app")
    echo "${t} s after the crowd: $(mb "$r") MB ($(awk -v a="$r" -v b="$rest" 'BEGIN { printf "%+.1f", (a - b) / 1024 }') MB against rest)"
done
heap_probe end
