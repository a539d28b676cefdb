#!/bin/sh
# What the running application costs on a real X server with a tray (Xvfb
# and trayer, as the desktop tests make them): one core's share of CPU time
# (utime + stime from /proc/PID/stat) over SECONDS after SETTLE seconds to
# settle (default 10), and resident memory at the end. Two launches run side
# by side, each in its own scratch home: a later launch, which keeps its
# window closed (at rest), and a first launch, whose window stays open on
# Monitor. RUNS rounds (default 3);
# each figure is given per round and as the median. CPU time changes little
# with the machine's load; the load is printed with each round all the same.
# Usage: bench/desktop-rest.sh [path/to/lumetry] [seconds]
set -eu
lumetry=$(realpath "${1:-build/lumetry}")
seconds=${2:-60}
runs=${RUNS:-3}
settle=${SETTLE:-10}
tick=$(getconf CLK_TCK)

desktop_name=desktop-rest
support=$(dirname "$0")/../tests/support
. "$support/x-desktop.sh"

launch() {  # $1 home; starts the application there and prints its pid
    mkdir -p "$1/run" && chmod 700 "$1/run"
    HOME=$1 XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_CACHE_HOME=$1/cache XDG_RUNTIME_DIR=$1/run \
        "$lumetry" > /dev/null 2>> "$1.err" &
    echo $!
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
# Ticks per thread name, to see which thread the time goes to.
thread_ticks() {
    for t in /proc/$1/task/*; do printf '%s %s\n' "$(tr ' ' _ < "$t/comm")" "$(awk '{ print $14 + $15 }' "$t/stat")"; done |
        awk '{ s[$1] += $2 } END { for (n in s) print n, s[n] }' | sort
}
percent() { awk -v t="$1" -v hz="$tick" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * t / hz / s }'; }
mb() { if [ $# -gt 0 ]; then echo "$1"; else cat; fi | awk '{ print $1 / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

: > "$scratch/closed.cpu"; : > "$scratch/closed.rss"; : > "$scratch/open.cpu"; : > "$scratch/open.rss"
round=1
while [ "$round" -le "$runs" ]; do
    closedHome=$scratch/closed$round openHome=$scratch/open$round
    # The later launch: a first one sets the flag and is ended. Launched from
    # a subshell, it is no child of this one to wait for: the next launch must
    # not find it still holding the history's lock, and hand over to it.
    first=$(launch "$closedHome"); pids="$pids $first"
    within 300 tray_icon_shown || fail "no tray icon on the first launch"
    within 600 launched "$closedHome" || fail "the first launch didn't save that it ran"
    kill "$first"; within 100 gone "$first" || fail "the first launch didn't end"
    forget "$first"
    closed=$(launch "$closedHome"); pids="$pids $closed"
    open=$(launch "$openHome"); pids="$pids $open"
    sleep "$settle"
    c0=$(cpu_ticks "$closed"); o0=$(cpu_ticks "$open"); thread_ticks "$closed" > "$scratch/threads0"
    thread_ticks "$open" > "$scratch/othreads0"
    sleep "$seconds"
    c1=$(cpu_ticks "$closed"); o1=$(cpu_ticks "$open"); thread_ticks "$closed" > "$scratch/threads1"
    thread_ticks "$open" > "$scratch/othreads1"
    cr=$(rss_kb "$closed"); or=$(rss_kb "$open")
    cp=$(percent $((c1 - c0))); op=$(percent $((o1 - o0)))
    echo "$cp" >> "$scratch/closed.cpu"; echo "$op" >> "$scratch/open.cpu"
    echo "$cr" >> "$scratch/closed.rss"; echo "$or" >> "$scratch/open.rss"
    printf 'round %d: window closed %s %% of one core, %.1f MB; window open %s %% of one core, %.1f MB; load %s\n' \
        "$round" "$cp" "$(mb "$cr")" "$op" "$(mb "$or")" "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '  ticks of 1/%s s by thread, closed:' "$tick"
    join "$scratch/threads0" "$scratch/threads1" | awk '{ d = $3 - $2; if (d > 0) printf " %s %d", $1, d }'
    printf '\n  open:'
    join "$scratch/othreads0" "$scratch/othreads1" | awk '{ d = $3 - $2; if (d > 0) printf " %s %d", $1, d }'
    echo
    # No children of this shell to wait for: the next round starts once they are gone.
    end_programs "$closed" "$open"
    forget "$closed"; forget "$open"
    round=$((round + 1))
done
printf 'median of %d: window closed (at rest) %s %% of one core, %.1f MB resident; window open on Monitor %s %% of one core, %.1f MB resident\n' \
    "$runs" "$(median < "$scratch/closed.cpu")" "$(median < "$scratch/closed.rss" | mb)" \
    "$(median < "$scratch/open.cpu")" "$(median < "$scratch/open.rss" | mb)"
