#!/bin/sh
# Each script under bench/ gets past its set-up and prints its figures: run
# from the checkout as the README runs it (bench/NAME.sh), at its smallest
# setting, so what it needs first (a file it sources, a program, a core it
# asks for) is there in a fresh clone. Only that it runs to its figures is
# checked; what they say is the benchmark's business. The scripts run side by
# side: most of their time is spent waiting.
# Usage: bench-scripts.sh LUMETRY BUILD NAME...
#   LUMETRY  the application; BUILD the build folder
#   NAME     a script's path in bench/ without .sh (app-rest, app/monitor-cpu, ...)
set -eu
lumetry=$1 build=$2
shift 2
checkout=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-bench-scripts.XXXXXX")
groups=""
# Each script runs in a process group of its own, which is ended with
# whatever it left running; the scratch folder goes once all of it is gone.
trap 'end_programs $(for g in $groups; do printf " -%s" "$g"; done); rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../support/scratch-steps.sh"
scratch_account
export TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR" "$scratch/build"
# A build folder of the scan benchmarks' own, holding the application.
ln -s "$lumetry" "$scratch/build/lumetry"
# Without the benchmarks built there is no bare window for desktop-start.sh;
# one of the same title stands in.
if [ ! -x "$(dirname "$lumetry")/bench/bare_window" ]; then
    printf '#!/bin/sh\nexec xmessage -title "Bare window" "A bare window"\n' > "$scratch/bare"
    chmod +x "$scratch/bare"
    export BARE="$scratch/bare"
fi

# Each script's command line (run from the checkout) and a line its figures
# must show.
setting() {
    case $1 in
    app-rest) line='env SETTLE=0 bench/app-rest.sh "$lumetry" 1'; figures='^window open on Monitor .* resident' ;;
    app/monitor-cpu) line='env SETTLE=1 bench/app/monitor-cpu.sh "$lumetry" 1'; figures='^window open on the Monitor: .* of one core' ;;
    desktop-rest) line='env RUNS=1 SETTLE=0 bench/desktop-rest.sh "$lumetry" 1'; figures='^median of 1: window closed' ;;
    desktop-side-by-side)
        line='env RUNS=1 SETTLE=0 WM=1 bench/desktop-side-by-side.sh 1 "$lumetry"'
        figures='^median of 1, .* minor faults a minute' ;;
    desktop-start) line='env RUNS=1 bench/desktop-start.sh "$lumetry"'; figures='^median of 1, Lumetry .* ratio to the bare window' ;;
    crowd-memory)
        line='env ROUNDS=1 CROWD=2 CROWD_SECONDS=1 AFTER=1 SETTLE=0 bench/crowd-memory.sh "$lumetry"'
        figures='^crowd 1, 1 s after, .* window open' ;;
    seed-history) line='bench/seed-history.sh "$lumetry" 1'; figures='^median of 1 on core [0-9]' ;;
    scan-vs-peers)
        line='python3 bench/make-scan-home.py "$scratch/build/scan-home" 2 &&
              RUNS=1 bench/scan-vs-peers.sh "$scratch/build" "$scratch/build/scan-home"'
        figures='^du -s .* [0-9.]* [0-9.]* [0-9.]*$' ;;
    deep-vs-du) line='env RUNS=1 bench/deep-vs-du.sh "$scratch/build" 500'; figures='^du -s .* [0-9.]* [0-9.]* [0-9.]*$' ;;
    history-open) line='env RUNS=1 bench/history-open.sh "$build"'; figures='^median of 1: first painted after' ;;
    *) return 1 ;;
    esac
}
key() { echo "$1" | tr / -; }

# The command lines read these.
export lumetry build scratch
cd "$checkout"
for name in "$@"; do
    if setting "$name"; then
        setsid sh -c "$line" > "$scratch/$(key "$name").out" 2>&1 &
        groups="$groups $!"; echo "$!" > "$scratch/$(key "$name").pid"
    fi
done
# A script has ended once nothing of its group runs: what it started goes with it.
ended() { for g in $groups; do gone "-$g" || return 1; done; }
within 1500 ended || true

failed=""
for name in "$@"; do
    out=$scratch/$(key "$name").out
    if ! setting "$name"; then
        echo "bench/$name.sh has no smallest setting in tests/bench/bench-scripts.sh" >&2
        failed="$failed $name"; continue
    fi
    group=$(cat "$scratch/$(key "$name").pid")
    if ! gone "-$group"; then
        echo "--- bench/$name.sh did not end within 150 s, or left a program running" >&2
        tail -n 40 "$out" >&2
        failed="$failed $name"; continue
    fi
    status=0; wait "$group" || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "$figures" "$out"; then
        echo "--- bench/$name.sh ended with status $status; no line like: $figures" >&2
        cat "$out" >&2
        failed="$failed $name"
    else
        echo "--- bench/$name.sh"; cat "$out"
    fi
done
[ -z "$failed" ] || fail "bench scripts that didn't run to their figures:$failed"
echo "$# bench scripts ran to their figures"
