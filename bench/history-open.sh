#!/bin/sh
# Choosing History on a 30-day history, offscreen, each round in a fresh
# process (the first time happens once per process): milliseconds from the
# choice until the 24-hour chart is painted with the day's readings, right
# after the window's first paint ("first") and again after Monitor was shown
# ("again"); "read" is when the answer reached the screen. RUNS rounds
# (default 5); per round and the median, with the load.
# Usage: bench/history-open.sh [build folder]
set -eu
build=$(realpath "${1:-build}")
runs=${RUNS:-5}
bench=$build/bench/bench_HistoryOpenBench
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
out=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-history-open.XXXXXX")
trap 'rm -rf "$out"' EXIT

round=1
while [ "$round" -le "$runs" ]; do
    "$bench" --benchmark_format=json > "$out/$round.json" 2> "$out/$round.err" || { cat "$out/$round.err" >&2; exit 1; }
    python3 - "$out/$round.json" "$round" "$(cut -d' ' -f1-3 /proc/loadavg)" >> "$out/rows" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit("round %s: %s" % (sys.argv[2], b.get("error_message")))
print("%.1f %.1f %.1f %.1f %d %s" % (b["first_painted_ms"], b["first_read_ms"], b["again_painted_ms"],
                                     b["again_read_ms"], b["points"], sys.argv[3]))
PY
    set -- $(tail -n 1 "$out/rows")
    echo "round $round: first painted after $1 ms (read $2 ms), again $3 ms (read $4 ms); $5 points; load $6 $7 $8"
    round=$((round + 1))
done
echo "median of $runs: first painted after $(cut -d' ' -f1 "$out/rows" | median) ms, again $(cut -d' ' -f3 "$out/rows" | median) ms;" \
     "worst first $(cut -d' ' -f1 "$out/rows" | sort -n | tail -n 1) ms"
