#!/bin/sh
# CPU of the running application with its window open on the Monitor, which
# reads the machine every 2 seconds: the share of one core over a minute, on
# a real X server with a tray (Xvfb and trayer, as the desktop tests make
# them), after SETTLE seconds (default 10).
#   bench/app/monitor-cpu.sh [build/lumetry] [seconds]
set -eu
binary=${1:-build/lumetry}
seconds=${2:-60}

desktop_name=monitor-cpu
support=$(dirname "$0")/../../tests/support
. "$support/x-desktop.sh"

# A first launch in a home of its own shows the main window on the Monitor.
TMPDIR=$scratch "$binary" --history-db "$scratch/history.sqlite" > "$scratch/app.log" 2>&1 &
app=$!; pids="$pids $app"
sleep "${SETTLE:-10}"  # start-up and the first readings are not the steady state

ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "window open on the Monitor: %.2f %% of one core over %d s\n", (a - b) / hz / s * 100, s }'
