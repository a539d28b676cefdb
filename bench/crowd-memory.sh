#!/bin/sh
# What the application keeps after crowds of processes came and went, on a
# real X server with a window manager and a tray (Xvfb, openbox and trayer):
# two launches side by side, each in its own scratch home, a later one with
# its window closed (at rest) and a first one whose window stays open on
# Monitor. Both settle for SETTLE seconds (default 60) and their resident
# memory is taken; then ROUNDS times (default 5) CROWD sleeping processes
# (default 3000) live for CROWD_SECONDS (default 30) and are ended, and
# resident memory is taken AFTER seconds later (default 60, every 10 s with
# STEPS=1). What is kept for each process should be let go with the process,
# so each figure comes back near the resting one, window open or closed.
# Usage: bench/crowd-memory.sh [path/to/lumetry]
set -eu
lumetry=$(realpath "${1:-build/lumetry}")
crowd=${CROWD:-3000}
crowd_seconds=${CROWD_SECONDS:-30}
after=${AFTER:-60}
rounds=${ROUNDS:-5}

desktop_name=crowd-memory
. "$(dirname "$0")/../tests/support/x-desktop.sh"
wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids="$pids $!"
within 300 wm_answers || fail "openbox did not start"

launch() {  # $1 home; starts the application there and prints its pid
    mkdir -p "$1/run" && chmod 700 "$1/run"
    HOME=$1 XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_CACHE_HOME=$1/cache XDG_RUNTIME_DIR=$1/run \
        "$lumetry" > /dev/null 2>> "$scratch/$(basename "$1").err" &
    echo $!
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
against() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", (a - b) / 1024 }'; }
icons() { xwininfo -tree -name panel 2>/dev/null | grep -c '("lumetry"' || true; }
icons_shown() { [ "$(icons)" -ge "$1" ]; }
# The open window: a first launch's window shows Monitor.
window_shown() { xdotool search --pid "$open" --onlyvisible > /dev/null 2>&1; }

# The closed window: a later launch (a first one sets the flag and is ended).
# Launched from a subshell, it is no child of this one to wait for: the next
# launch must not find it still holding the single-instance lock.
first=$(launch "$scratch/closed"); pids="$pids $first"
within 300 icons_shown 1 || fail "no tray icon on the first launch"
first_gone() { ! kill -0 "$first" 2>/dev/null; }
sleep 2; kill "$first"; within 100 first_gone || fail "the first launch didn't end"
closed=$(launch "$scratch/closed"); pids="$pids $closed"
within 300 icons_shown 1 || fail "no tray icon"
open=$(launch "$scratch/open"); pids="$pids $open"
within 300 icons_shown 2 || fail "no tray icon for the open window"
within 300 window_shown || fail "the first launch showed no window"
sleep "${SETTLE:-60}"
closed_rest=$(rss_kb "$closed") open_rest=$(rss_kb "$open")
echo "at rest: window closed $(mb "$closed_rest") MB, window open $(mb "$open_rest") MB"

# HEAP_PROBE=1: the C library's own count of the heap, in use and free, from gdb,
# and at the end what a trim would still give back.
heap_probe() {  # $1 pid, $2 its error file, $3 when
    [ -n "${HEAP_PROBE:-}" ] || return 0
    gdb -p "$1" -batch -ex 'call (void)malloc_stats()' > /dev/null 2>&1
    echo "  heap of $1 ($3): $(tail -n 4 "$2" | head -n 2 | tr -s ' \n' ' ')"
}
heap_probe "$closed" "$scratch/closed.err" rest
heap_probe "$open" "$scratch/open.err" rest

round=1
while [ "$round" -le "$rounds" ]; do
    # The crowd: one shell holds CROWD sleepers and ends them together.
    sh -c "i=0; all=; while [ \$i -lt $crowd ]; do sleep 100000 & all=\"\$all \$!\"; i=\$((i + 1)); done; sleep $crowd_seconds; kill \$all; wait" &
    crowd_pid=$!; pids="$pids $crowd_pid"
    closed_peak=0 open_peak=0
    while kill -0 "$crowd_pid" 2>/dev/null; do
        r=$(rss_kb "$closed"); [ "$r" -gt "$closed_peak" ] && closed_peak=$r
        r=$(rss_kb "$open"); [ "$r" -gt "$open_peak" ] && open_peak=$r
        sleep 2
    done
    wait "$crowd_pid" 2>/dev/null || true
    t=0
    while [ "$t" -lt "$after" ]; do
        sleep 10; t=$((t + 10))
        if [ -n "${STEPS:-}" ] || [ "$t" -ge "$after" ]; then
            c=$(rss_kb "$closed") o=$(rss_kb "$open")
            printf 'crowd %d, %s s after (peak %s / %s MB): window closed %s MB (%s), window open %s MB (%s)\n' \
                "$round" "$t" "$(mb "$closed_peak")" "$(mb "$open_peak")" "$(mb "$c")" "$(against "$c" "$closed_rest")" \
                "$(mb "$o")" "$(against "$o" "$open_rest")"
        fi
    done
    round=$((round + 1))
done
heap_probe "$closed" "$scratch/closed.err" end
heap_probe "$open" "$scratch/open.err" end
# And what a trim from outside gives back now: freed pages still resident.
trim_probe() {  # $1 pid, $2 which
    [ -n "${HEAP_PROBE:-}" ] || return 0
    before=$(rss_kb "$1")
    gdb -p "$1" -batch -ex 'call (int)malloc_trim(0)' > /dev/null 2>&1
    echo "  window $2: a trim now gives back $(against "$before" "$(rss_kb "$1")") MB"
}
trim_probe "$closed" closed
trim_probe "$open" open
