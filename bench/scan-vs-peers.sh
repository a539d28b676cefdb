#!/usr/bin/env bash
# Side-by-side scan of /usr and of a generated home of 1,000,000 files by
# `lumetry --check-storage` and the peers that are installed (du, gdu, ncdu),
# on all cores and on two (taskset -c 0,1). Each command runs RUNS times after
# one warm-up run; the table gives medians of wall time, user+system CPU and
# peak resident memory, and each peer's figure as a ratio to lumetry's
# (lumetry ÷ peer: below 1 means lumetry needs less).
#
# Usage: bench/scan-vs-peers.sh [BUILD_DIR] [ROOT...]
#   BUILD_DIR  holds the lumetry binary (default: build)
#   ROOT       trees to scan (default: /usr and BUILD_DIR/scan-home, which is
#              made by bench/make-scan-home.py when missing; about 1.5 minutes
#              and 1.5 GB)
# Environment: RUNS (default 5), TWO_CORES=0 to leave out the two-core runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift || true
lumetry="$build/lumetry"
[[ -x "$lumetry" ]] || { echo "no lumetry binary at $lumetry (build the lumetry target)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
runs=${RUNS:-5}

roots=("$@")
if [[ ${#roots[@]} -eq 0 ]]; then
    python3 "$here/make-scan-home.py" "$build/scan-home"
    roots=(/usr "$build/scan-home")
fi

# name and command line of each tool; the path is appended.
tools=("lumetry|$lumetry --check-storage --top 0")
command -v du >/dev/null && tools+=("du -s|du -s -x")
command -v gdu >/dev/null && tools+=("gdu -n|gdu -n -x")
command -v ncdu >/dev/null && tools+=("ncdu -o|ncdu -x -o /dev/null")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints "wall cpu rssKB" medians for one command line.
measure() {
    local prefix=$1 line=$2 path=$3 out walls=() cpus=() rsss=()
    out=$(mktemp)
    $prefix $line "$path" >/dev/null 2>&1 || true  # warm-up
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%e %U %S %M" -o "$out" $prefix $line "$path" >/dev/null 2>&1 || true
        # A failing command puts a line of its own before the figures.
        read -r wall user sys rss < <(tail -n 1 "$out")
        walls+=("$wall")
        cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
        rsss+=("$rss")
    done
    rm -f "$out"
    echo "$(printf '%s\n' "${walls[@]}" | median) $(printf '%s\n' "${cpus[@]}" | median)" \
        "$(printf '%s\n' "${rsss[@]}" | median)"
}

report() {
    local label=$1 prefix=$2 path=$3 base=()
    echo
    echo "== $path, $label (load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs, medians)"
    printf '%-10s %9s %9s %10s   %s\n' tool "wall s" "CPU s" "RSS MB" "lumetry/tool: wall CPU RSS"
    for tool in "${tools[@]}"; do
        local name=${tool%%|*} line=${tool#*|}
        read -r wall cpu rss < <(measure "$prefix" "$line" "$path")
        if [[ ${#base[@]} -eq 0 ]]; then
            base=("$wall" "$cpu" "$rss")
            printf '%-10s %9.2f %9.2f %10.1f\n' "$name" "$wall" "$cpu" "$(awk -v r="$rss" 'BEGIN { print r / 1024 }')"
        else
            printf '%-10s %9.2f %9.2f %10.1f   %s\n' "$name" "$wall" "$cpu" \
                "$(awk -v r="$rss" 'BEGIN { print r / 1024 }')" \
                "$(awk -v w="${base[0]}" -v c="${base[1]}" -v r="${base[2]}" -v W="$wall" -v C="$cpu" -v R="$rss" \
                    'BEGIN { printf "%.2f %.2f %.2f", (W > 0 ? w / W : 0), (C > 0 ? c / C : 0), (R > 0 ? r / R : 0) }')"
        fi
    done
}

echo "cores: $(nproc)"
for root in "${roots[@]}"; do
    report "all cores" "" "$root"
    if [[ ${TWO_CORES:-1} != 0 ]] && command -v taskset >/dev/null; then
        report "two cores" "taskset -c 0,1" "$root"
    fi
done
