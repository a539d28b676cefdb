#!/bin/sh
# Process start to the main window on screen, on a real X server with a tray
# (Xvfb and trayer, as the desktop tests make them): each round a first
# launch in a fresh scratch home, timed from just before the launch until
# xdotool finds the window "Lumetry" mapped and viewable (looked for every
# 10 ms or so; on Xvfb without a compositor the first paint follows the
# mapping at once). Also the CPU time the process spent until then. RUNS
# rounds (default 5); per round and the median, with the load.
# Usage: bench/desktop-start.sh [path/to/lumetry]
set -eu
lumetry=$(realpath "${1:-build/lumetry}")
runs=${RUNS:-5}
tick=$(getconf CLK_TCK)

desktop_name=desktop-start
. "$(dirname "$0")/../tests/support/x-desktop.sh"

now() { date +%s.%N; }
window_shown() { [ -n "$(xdotool search --onlyvisible --name '^Lumetry$' 2>/dev/null)" ]; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: > "$scratch/wall"; : > "$scratch/cpu"
round=1
while [ "$round" -le "$runs" ]; do
    home=$scratch/home$round
    mkdir -p "$home/run" && chmod 700 "$home/run"
    start=$(now)
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/run "$lumetry" > /dev/null 2>> "$scratch/start$round.err" &
    app=$!; pids="$pids $app"
    i=0
    until window_shown; do
        i=$((i + 1)); [ "$i" -lt 3000 ] || fail "no window on launch $round"; sleep 0.01
    done
    shown=$(now)
    cpu=$(awk '{ print $14 + $15 }' "/proc/$app/stat")
    wall=$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.3f", b - a }')
    cpus=$(awk -v t="$cpu" -v hz="$tick" 'BEGIN { printf "%.2f", t / hz }')
    echo "$wall" >> "$scratch/wall"; echo "$cpus" >> "$scratch/cpu"
    echo "round $round: window on screen after $wall s, $cpus s of CPU; load $(cut -d' ' -f1-3 /proc/loadavg)"
    kill "$app"; wait "$app" 2>/dev/null || true
    round=$((round + 1))
done
echo "median of $runs: window on screen after $(median < "$scratch/wall") s, $(median < "$scratch/cpu") s of CPU"
