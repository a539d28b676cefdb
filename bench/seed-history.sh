#!/bin/sh
# What "lumetry --seed-history" costs, start-up included: RUNS runs (3 by
# default) on one core, each into a fresh file, with the wall and CPU time
# (user + system) of each and their medians. Needs /usr/bin/time (package time).
# Usage: bench/seed-history.sh [path/to/lumetry] [runs] [core]
#   core  the one to run on (default: the last this shell may use, 7 of 0-7)
set -eu
lumetry=${1:-build/lumetry}
runs=${2:-3}
core=${3:-$(awk '/^Cpus_allowed_list:/ { n = split($2, c, /[-,]/); print c[n] }' /proc/self/status)}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-seed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

i=1
while [ "$i" -le "$runs" ]; do
    taskset -c "$core" /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$lumetry" --seed-history "$scratch/h$i.sqlite" \
        > "$scratch/out"
    read -r wall user system < "$scratch/time"
    cpu=$(echo "$user $system" | awk '{ printf "%.2f", $1 + $2 }')
    echo "run $i: wall $wall s, cpu $cpu s ($(cat "$scratch/out"))"
    echo "$wall" >> "$scratch/walls"
    echo "$cpu" >> "$scratch/cpus"
    i=$((i + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "median of $runs on core $core: wall $(median "$scratch/walls") s, cpu $(median "$scratch/cpus") s"
