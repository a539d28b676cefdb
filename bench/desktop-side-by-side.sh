#!/bin/sh
# Builds side by side on one X server with a tray (Xvfb and trayer, as the
# desktop tests make them, and openbox with WM=1): each a first launch in a
# scratch home of its own, its window open on Monitor, all started together
# and measured over the same SECONDS after SETTLE seconds to settle (default
# 10). What the window costs follows what the machine does (each changed row
# is repainted), so builds measured at different times can't be set beside
# each other; measured together they see the same machine. Per build and
# round: one core's share of CPU time (utime + stime) and the minor page
# faults a minute (minflt, which the machine's load doesn't change), and the
# medians. RUNS rounds (default 3).
# Usage: bench/desktop-side-by-side.sh seconds path/to/lumetry...
set -eu
seconds=$1; shift
runs=${RUNS:-3}
settle=${SETTLE:-10}
tick=$(getconf CLK_TCK)

desktop_name=desktop-side-by-side
support=$(dirname "$0")/../tests/support
. "$support/x-desktop.sh"
if [ -n "${WM:-}" ]; then
    wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
    pids="$pids $!"
    within 300 wm_answers || fail "openbox did not start"
fi

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
minor_faults() { awk '{ print $10 }' "/proc/$1/stat"; }
percent() { awk -v t="$1" -v hz="$tick" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
per_minute() { awk -v n="$1" -v s="$seconds" 'BEGIN { printf "%.0f", 60 * n / s }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

round=1
while [ "$round" -le "$runs" ]; do
    n=0; started=""
    for lumetry in "$@"; do
        n=$((n + 1)); home=$scratch/r$round-$n
        mkdir -p "$home/run" && chmod 700 "$home/run"
        HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
            XDG_RUNTIME_DIR=$home/run "$(realpath "$lumetry")" > /dev/null 2>> "$home.err" &
        started="$started $!"; pids="$pids $!"
    done
    sleep "$settle"
    before=""; for p in $started; do before="$before $(cpu_ticks "$p"):$(minor_faults "$p")"; done
    sleep "$seconds"
    n=0; line="round $round:"
    for p in $started; do
        n=$((n + 1))
        b=$(echo $before | cut -d' ' -f$n)
        share=$(percent $(($(cpu_ticks "$p") - ${b%:*})))
        faults=$(per_minute $(($(minor_faults "$p") - ${b#*:})))
        echo "$share" >> "$scratch/build$n"; echo "$faults" >> "$scratch/faults$n"
        line="$line $share % / $faults faults,"
    done
    echo "$line load $(cut -d' ' -f1-3 /proc/loadavg)"
    # shellcheck disable=SC2086
    end_programs $started
    for p in $started; do wait "$p" 2>/dev/null || true; forget "$p"; done
    round=$((round + 1))
done
n=0
for lumetry in "$@"; do
    n=$((n + 1))
    echo "median of $runs, $lumetry: $(median < "$scratch/build$n") % of one core, $(median < "$scratch/faults$n") minor faults a minute"
done
