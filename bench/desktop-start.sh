#!/bin/sh
# Process start to the main window on screen, on a real X server with a tray
# (Xvfb and trayer, as the desktop tests make them), beside a bare Qt Widgets
# window started the same way (bench/window/BareWindow.cpp: one label and a
# 40-row list; BARE=path names another build of it). Each round launches the
# bare window, then each build given in a fresh scratch home (a first
# launch), so all of them see the machine's load of the moment. Each is timed
# from just before its launch until xdotool finds its window mapped and
# viewable (looked for every 10 ms or so), with the CPU time the process
# spent until then. RUNS rounds (default 5); per round, then the medians and
# each build's ratio to the bare window's median, with the load.
# Usage: bench/desktop-start.sh [path/to/lumetry ...]
set -eu
[ $# -gt 0 ] || set -- build/lumetry
bare=$(realpath "${BARE:-$(dirname "$1")/bench/bare_window}")
[ -x "$bare" ] || { echo "no bare window at $bare (build the target bare_window, or set BARE)" >&2; exit 1; }
runs=${RUNS:-5}
tick=$(getconf CLK_TCK)

desktop_name=desktop-start
support=$(dirname "$0")/../tests/support
. "$support/x-desktop.sh"

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Launches $2 in home $3 and waits for its window named $1; appends the
# seconds to the window and the CPU seconds spent until then to $4.wall and
# $4.cpu, and prints them.
timed_launch() {
    home=$3
    mkdir -p "$home/run" && chmod 700 "$home/run"
    start=$(now)
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/run "$2" > /dev/null 2>> "$4.err" &
    app=$!; pids="$pids $app"
    i=0
    until [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; do
        i=$((i + 1)); [ "$i" -lt 3000 ] || { kill "$app"; fail "no window $1 on launch $round"; }; sleep 0.01
    done
    shown=$(now)
    cpu=$(awk '{ print $14 + $15 }' "/proc/$app/stat")
    kill "$app"; ends_within 300 "$app" || fail "launch $round did not end when asked to"
    wall=$(awk -v a="$start" -v b="$shown" 'BEGIN { printf "%.3f", b - a }')
    cpus=$(awk -v t="$cpu" -v hz="$tick" 'BEGIN { printf "%.2f", t / hz }')
    echo "$wall" >> "$4.wall"; echo "$cpus" >> "$4.cpu"
    echo "$wall s, $cpus s of CPU"
}

round=1
while [ "$round" -le "$runs" ]; do
    line="round $round: bare window $(timed_launch '^Bare window$' "$bare" "$scratch/bare$round" "$scratch/bare")"
    n=0
    for lumetry in "$@"; do
        n=$((n + 1))
        line="$line; Lumetry${2+ $n} $(timed_launch '^Lumetry$' "$(realpath "$lumetry")" "$scratch/home$round-$n" "$scratch/app$n")"
    done
    echo "$line; load $(cut -d' ' -f1-3 /proc/loadavg)"
    round=$((round + 1))
done
bw=$(median < "$scratch/bare.wall"); bc=$(median < "$scratch/bare.cpu")
echo "median of $runs, bare window: on screen after $bw s, $bc s of CPU"
n=0
for lumetry in "$@"; do
    n=$((n + 1))
    aw=$(median < "$scratch/app$n.wall"); ac=$(median < "$scratch/app$n.cpu")
    echo "median of $runs, Lumetry${2+ $n} ($lumetry): on screen after $aw s, $ac s of CPU;" \
        "ratio to the bare window $(ratio "$aw" "$bw")x on screen, $(ratio "$ac" "$bc")x of CPU"
done
