#!/bin/sh
# A script under bench/ gets past its set-up and prints its figures: run from
# the checkout as the README runs it (bench/NAME.sh), at its smallest
# setting, so what it needs first (a file it sources, a program, a core it
# asks for) is there in a fresh clone. Only that it runs to its figures is
# checked; what they say is the benchmark's business.
# Usage: bench-script.sh NAME LUMETRY BUILD
#   NAME     the script's path in bench/ without .sh (app/monitor-cpu, ...)
#   LUMETRY  the application; BUILD the build folder
set -eu
name=$1 lumetry=$2 build=$3
checkout=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-bench-$(basename "$name").XXXXXX")
group=""
# The script runs in a process group of its own, which is ended with whatever
# it left running.
trap '[ -z "$group" ] || kill -TERM "-$group" 2>/dev/null || true; rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/scratch-steps.sh"
scratch_account
export TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR" "$scratch/build"
# A build folder of the scan benchmarks' own, holding the application.
ln -s "$lumetry" "$scratch/build/lumetry"

# The command line and a line its figures must show.
case $name in
app-rest) set -- env SETTLE=0 bench/app-rest.sh "$lumetry" 1; figures='^window open on Monitor .* resident' ;;
app/monitor-cpu) set -- env SETTLE=1 bench/app/monitor-cpu.sh "$lumetry" 1; figures='^window open on the Monitor: .* of one core' ;;
desktop-rest) set -- env RUNS=1 SETTLE=0 bench/desktop-rest.sh "$lumetry" 1; figures='^median of 1: window closed' ;;
desktop-side-by-side)
    set -- env RUNS=1 SETTLE=0 WM=1 bench/desktop-side-by-side.sh 1 "$lumetry"
    figures='^median of 1, .* minor faults a minute' ;;
desktop-start)
    # Without the benchmarks built there is no bare window; one of the same
    # title stands in.
    if [ ! -x "$(dirname "$lumetry")/bench/bare_window" ]; then
        printf '#!/bin/sh\nexec xmessage -title "Bare window" "A bare window"\n' > "$scratch/bare"
        chmod +x "$scratch/bare"
        export BARE="$scratch/bare"
    fi
    set -- env RUNS=1 bench/desktop-start.sh "$lumetry"; figures='^median of 1, Lumetry .* ratio to the bare window' ;;
crowd-memory)
    set -- env ROUNDS=1 CROWD=2 CROWD_SECONDS=1 AFTER=1 SETTLE=0 bench/crowd-memory.sh "$lumetry"
    figures='^crowd 1, 1 s after, .* window open' ;;
seed-history) set -- bench/seed-history.sh "$lumetry" 1; figures='^median of 1 on core [0-9]' ;;
scan-vs-peers)
    set -- sh -c 'python3 bench/make-scan-home.py "$1/scan-home" 2 && RUNS=1 bench/scan-vs-peers.sh "$1" "$1/scan-home"' \
        sh "$scratch/build"
    figures='^du -s .* [0-9.]* [0-9.]* [0-9.]*$' ;;
deep-vs-du) set -- env RUNS=1 bench/deep-vs-du.sh "$scratch/build" 500; figures='^du -s .* [0-9.]* [0-9.]* [0-9.]*$' ;;
history-open) set -- env RUNS=1 bench/history-open.sh "$build"; figures='^median of 1: first painted after' ;;
*) fail "bench/$name.sh has no smallest setting here to run at" ;;
esac

log=$scratch/$(basename "$name").log
cd "$checkout"
setsid "$@" > "$log" 2>&1 &
group=$!
ended() { ! kill -0 "$group" 2>/dev/null; }
within 1200 ended || fail "bench/$name.sh did not end within 2 minutes"
status=0; wait "$group" || status=$?
[ "$status" -eq 0 ] || fail "bench/$name.sh ended with status $status"
grep -q "$figures" "$log" || fail "bench/$name.sh printed no line like: $figures"
cat "$log"
echo "bench/$name.sh: ok"
