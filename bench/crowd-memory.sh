#!/bin/sh
# What the application keeps after crowds of processes came and went, on a
# real X server with a window manager and a tray (Xvfb, openbox and trayer):
# two launches of each build given, each in its own scratch home, a later one
# with its window closed (at rest) and a first one whose window stays open on
# Monitor, all side by side, so builds see the same crowds. All settle for
# SETTLE seconds (default 60) and their resident memory is taken; then ROUNDS
# times (default 5) CROWD sleeping processes (default 3000) live for
# CROWD_SECONDS (default 30) and are ended, and resident memory is taken AFTER
# seconds later (default 60, every 10 s with STEPS=1). What is kept for each
# process should be let go with the process, so each figure comes back near
# the resting one, window open or closed.
# Usage: bench/crowd-memory.sh [path/to/lumetry...]
set -eu
[ $# -gt 0 ] || set -- build/lumetry
crowd=${CROWD:-3000}
crowd_seconds=${CROWD_SECONDS:-30}
after=${AFTER:-60}
rounds=${ROUNDS:-5}

desktop_name=crowd-memory
support=$(dirname "$0")/../tests/support
. "$support/x-desktop.sh"
wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids="$pids $!"
within 300 wm_answers || fail "openbox did not start"

launch() {  # $1 build, $2 home; starts the build there and prints its pid
    mkdir -p "$2/run" && chmod 700 "$2/run"
    HOME=$2 XDG_CONFIG_HOME=$2/config XDG_DATA_HOME=$2/data XDG_CACHE_HOME=$2/cache XDG_RUNTIME_DIR=$2/run \
        "$1" > /dev/null 2>> "$scratch/$(basename "$2").err" &
    echo $!
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
against() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", (a - b) / 1024 }'; }
icons() { xwininfo -tree -name panel 2>/dev/null | grep -c '("lumetry' || true; }
icons_shown() { [ "$(icons)" -ge "$1" ]; }
# The open window: a first launch's window shows Monitor.
window_shown() { xdotool search --pid "$1" --onlyvisible > /dev/null 2>&1; }
# Fields of the build's line in $scratch/builds: number, path, closed, open
# (builds are counted in k, as within uses n).
field() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$scratch/builds"; }

# The closed windows: later launches (a first one sets the flag and is ended).
# Launched from a subshell, a launch is no child of this one to wait for: the
# next launch must not find it still holding the single-instance lock.
k=0; : > "$scratch/builds"
for build in "$@"; do
    k=$((k + 1)); lumetry=$(realpath "$build")
    first=$(launch "$lumetry" "$scratch/closed$k"); pids="$pids $first"
    within 300 icons_shown 1 || fail "no tray icon on the first launch of $build"
    within 600 launched "$scratch/closed$k" || fail "the first launch of $build didn't save that it ran"
    kill "$first"; within 100 gone "$first" || fail "the first launch of $build didn't end"
    forget "$first"
    echo "$k $lumetry" >> "$scratch/builds"
done
builds=$k
k=0; : > "$scratch/launched"
while [ "$k" -lt "$builds" ]; do
    k=$((k + 1)); lumetry=$(field "$k" 2)
    closed=$(launch "$lumetry" "$scratch/closed$k"); open=$(launch "$lumetry" "$scratch/open$k")
    pids="$pids $closed $open"
    echo "$k $lumetry $closed $open" >> "$scratch/launched"
done
mv "$scratch/launched" "$scratch/builds"
within 300 icons_shown $((2 * builds)) || fail "not every launch showed a tray icon"
k=0
while [ "$k" -lt "$builds" ]; do
    k=$((k + 1))
    within 300 window_shown "$(field "$k" 4)" || fail "the first launch of $(field "$k" 2) showed no window"
done
sleep "${SETTLE:-60}"
# Prints every build's figures with $1 before them: the resting ones, or
# against them and with the peak during the crowd.
figures() {
    k=0
    while [ "$k" -lt "$builds" ]; do
        k=$((k + 1))
        c=$(rss_kb "$(field "$k" 3)") o=$(rss_kb "$(field "$k" 4)")
        if [ ! -s "$scratch/rest$k" ]; then
            echo "$c $o" > "$scratch/rest$k"
            echo "$1 $(field "$k" 2): window closed $(mb "$c") MB, window open $(mb "$o") MB"
        else
            read -r cr or < "$scratch/rest$k"
            printf '%s %s (peak %s / %s MB): window closed %s MB (%s), window open %s MB (%s)\n' "$1" "$(field "$k" 2)" \
                "$(mb "$(peak "$(field "$k" 3)")")" "$(mb "$(peak "$(field "$k" 4)")")" \
                "$(mb "$c")" "$(against "$c" "$cr")" "$(mb "$o")" "$(against "$o" "$or")"
        fi
    done
}
# The most resident memory of each launch while the crowd lives.
peak() { cat "$scratch/peak.$1"; }
take_peaks() {
    for p in $(awk '{ print $3, $4 }' "$scratch/builds"); do
        r=$(rss_kb "$p")
        if [ "$r" -gt "$(peak "$p")" ]; then echo "$r" > "$scratch/peak.$p"; fi
    done
}
figures "at rest,"

# HEAP_PROBE=1: the C library's own count of the heap, in use and free, from gdb,
# and at the end what a trim would still give back.
heap_probe() {  # $1 when
    [ -n "${HEAP_PROBE:-}" ] || return 0
    k=0
    while [ "$k" -lt "$builds" ]; do
        k=$((k + 1))
        for w in closed open; do
            if [ "$w" = closed ]; then p=$(field "$k" 3); else p=$(field "$k" 4); fi
            gdb -p "$p" -batch -ex 'call (void)malloc_stats()' > /dev/null 2>&1
            echo "  heap of $(field "$k" 2), window $w ($1): $(tail -n 4 "$scratch/$w$k.err" | head -n 2 | tr -s ' \n' ' ')"
        done
    done
}
heap_probe rest

round=1
while [ "$round" -le "$rounds" ]; do
    # The crowd: one shell holds CROWD sleepers and ends them together, or
    # when it is ended itself (a run stopped part way leaves none behind, nor
    # the sleep that times the crowd).
    sh -c "i=0; all=; trap 'kill \$all \$life; exit 1' TERM; while [ \$i -lt $crowd ]; do sleep 100000 & all=\"\$all \$!\"; i=\$((i + 1)); done; sleep $crowd_seconds & life=\$!; wait \$life; kill \$all; wait" &
    crowd_pid=$!; pids="$pids $crowd_pid"
    for p in $(awk '{ print $3, $4 }' "$scratch/builds"); do echo 0 > "$scratch/peak.$p"; done
    while kill -0 "$crowd_pid" 2>/dev/null; do take_peaks; sleep 2; done
    wait "$crowd_pid" 2>/dev/null || true
    forget "$crowd_pid"
    t=0
    while [ "$t" -lt "$after" ]; do
        step=$((after - t)); [ "$step" -le 10 ] || step=10
        sleep "$step"; t=$((t + step))
        if [ -n "${STEPS:-}" ] || [ "$t" -ge "$after" ]; then figures "crowd $round, $t s after,"; fi
    done
    round=$((round + 1))
done
heap_probe end
# And what a trim from outside gives back now: freed pages still resident.
if [ -n "${HEAP_PROBE:-}" ]; then
    k=0
    while [ "$k" -lt "$builds" ]; do
        k=$((k + 1))
        for f in 3 4; do
            p=$(field "$k" "$f"); before=$(rss_kb "$p")
            gdb -p "$p" -batch -ex 'call (int)malloc_trim(0)' > /dev/null 2>&1
            echo "  $(field "$k" 2), window $([ "$f" = 3 ] && echo closed || echo open): a trim now gives back $(against "$before" "$(rss_kb "$p")") MB"
        done
    done
fi
