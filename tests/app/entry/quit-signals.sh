#!/bin/sh
# Lumetry ended by SIGTERM (the session ending, kill), SIGINT (Ctrl+C) or
# SIGHUP (its terminal closed) ends as its Quit does: status 0, history
# closed (its -wal gone), its locks and sockets gone, and the next start
# finds nothing left behind and records. A signal its starter set aside
# (nohup) stays aside.
# Usage: quit-signals.sh LUMETRY
set -eu
lumetry=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-signals.XXXXXX")
app=""
trap '[ -z "$app" ] || { kill -KILL "$app"; wait "$app"; } 2>/dev/null || true; rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../../support/scratch-steps.sh"
scratch_account
export QT_QPA_PLATFORM=offscreen
data="$XDG_DATA_HOME/Lumetry"
history="$data/history.sqlite"
left="$history-wal $XDG_RUNTIME_DIR/lumetry.lock $XDG_RUNTIME_DIR/lumetry.socket $data/lumetry.lock $data/lumetry.socket"

# The history file's socket, in the abstract namespace, answers.
answers() {
    name=$(printf '@lumetry-history-%x-%x' "$(stat -c %d "$history")" "$(stat -c %i "$history")")
    awk -v name="$name" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix
}
recording() {
    kill -0 "$app" 2>/dev/null || fail "Lumetry ended before it was signalled"
    [ -f "$history-wal" ] && answers
}
# Ended: gone once the shell has reaped it, a zombie until then.
ended() { [ ! -e "/proc/$app" ] || [ "$(awk '{ print $3 }' "/proc/$app/stat" 2>/dev/null)" = Z ]; }
nothing_left() {
    for f in $left; do [ ! -e "$f" ] || fail "$1: $f is left behind"; done
    [ ! -f "$history" ] || ! answers || fail "$1: the history's socket still answers"
}

# Starts Lumetry: $1 names the run, the rest goes before the program.
launch() {
    run=$1; shift
    "$@" "$lumetry" 2> "$scratch/$run.err" &
    app=$!
}
start() {
    launch "$@"
    within 600 recording || fail "$run: Lumetry did not open its history and answer within 60 s"
}
# Sent twice, as an impatient hand does: the second finds it starting or quitting.
stop() {
    kill -s "$1" "$app"
    kill -s "$1" "$app" 2>/dev/null || true
    within 600 ended || fail "$2: Lumetry did not end within 60 s of SIG$1"
    status=0; wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "$2: Lumetry ended with status $status on SIG$1 (128 + N: killed by signal N)"
    nothing_left "$2"
}

# Each start after the first finds what the one before it left.
for signal in TERM INT HUP; do
    # A shell starts a program in the background with SIGINT ignored; a terminal's doesn't.
    start "$signal" env --default-signal=TERM,INT,HUP
    stop "$signal" "SIG$signal"
done

# Signalled once its QApplication is made, before its event loop runs or while it starts to.
launch start-up env --default-signal=TERM LUMETRY_START_TRACE=1
made() {
    kill -0 "$app" 2>/dev/null || fail "start-up: Lumetry ended before it was signalled"
    grep -q "QApplication made" "$scratch/start-up.err"
}
within 600 made || fail "start-up: Lumetry did not make its QApplication within 60 s"
stop TERM "SIGTERM during start-up"

start nohup env --default-signal=TERM,INT --ignore-signal=HUP
# Bit 0 of SigIgn is SIGHUP.
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$app/status")
[ $((0x$ignored & 1)) -eq 1 ] || fail "a start with SIGHUP ignored catches it"
stop TERM "SIGTERM after a start with SIGHUP ignored"
echo "quit signals: ok"
