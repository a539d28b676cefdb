#!/bin/sh
# CPU of the running application with its window open on the Monitor, which
# reads the machine every 2 seconds: the share of one core over a minute.
#   bench/app/monitor-cpu.sh [build/lumetry] [seconds]
set -eu
binary=${1:-build/lumetry}
seconds=${2:-60}
scratch=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT INT TERM

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1

# A first launch in a home of its own shows the main window on the Monitor.
HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache \
XDG_RUNTIME_DIR=$scratch TMPDIR=$scratch DISPLAY=$display QT_QPA_PLATFORM=xcb \
    "$binary" --history-db "$scratch/history.sqlite" >"$scratch/out" 2>&1 &
app=$!
sleep 10  # start-up and the first readings are not the steady state

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "window open on the Monitor: %.2f %% of one core over %d s\n", (a - b) / hz / s * 100, s }'
