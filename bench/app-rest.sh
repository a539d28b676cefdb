#!/bin/sh
# What the running application costs, offscreen: one core's share of CPU time
# and resident memory over 60 s (after SETTLE seconds to settle, default 10),
# once at rest with the window closed (a later launch) and once with the window
# open on Monitor (a first launch). Both runs go side by side, each with a
# scratch home.
# Usage: bench/app-rest.sh [path/to/lumetry] [seconds]
set -eu
lumetry=${1:-build/lumetry}
seconds=${2:-60}
settle=${SETTLE:-10}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-rest.XXXXXX")
pids=""
# shellcheck disable=SC2086
trap 'end_programs $pids; rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../tests/support/scratch-steps.sh"
tick=$(getconf CLK_TCK)

launch() {  # $1 name; starts the application with its own home and prints its pid
    home=$scratch/$1
    mkdir -p "$home/run" && chmod 700 "$home/run"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen "$lumetry" > /dev/null 2>&1 &
    echo $!
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Ticks per thread name, to see which thread the time goes to.
thread_ticks() { for t in /proc/$1/task/*; do printf '%s %s\n' "$(tr ' ' _ < "$t/comm")" "$(awk '{ print $14 + $15 }' "$t/stat")"; done | sort; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# The later launch: a first one sets the flag, then the window closes at start.
# Launched from a subshell, the first is no child of this shell to wait for:
# the next launch must not find it still holding the history's lock, and hand
# over to it.
first=$(launch closed)
within 600 launched "$scratch/closed" || fail "the first launch didn't save that it ran"
kill "$first"
within 100 gone "$first" || fail "the first launch didn't end"
closed=$(launch closed); pids="$pids $closed"
open=$(launch open); pids="$pids $open"
sleep "$settle"
c0=$(cpu_ticks "$closed"); o0=$(cpu_ticks "$open"); thread_ticks "$closed" > "$scratch/threads0"
sleep "$seconds"
c1=$(cpu_ticks "$closed"); o1=$(cpu_ticks "$open"); thread_ticks "$closed" > "$scratch/threads1"
report() {  # $1 label, $2 ticks, $3 pid
    awk -v t="$2" -v hz="$tick" -v s="$seconds" -v rss="$(rss_kb "$3")" -v label="$1" \
        'BEGIN { printf "%-28s %6.3f %% of one core, %6.1f MB resident\n", label, 100 * t / hz / s, rss / 1024 }'
}
report "window closed (at rest)" $((c1 - c0)) "$closed"
report "window open on Monitor" $((o1 - o0)) "$open"
echo "at rest, by thread (ticks of 1/$tick s over $seconds s):"
join "$scratch/threads0" "$scratch/threads1" | awk '{ d = $3 - $2; if (d > 0) printf "  %-24s %d\n", $1, d }'
