#!/bin/sh
# The launch status file of the build-tree binary and of the installed
# application (cmake --install into a scratch prefix), each under a private
# session bus with a notification server of our own.
# Usage: status-file.sh LUMETRY NOTIFICATION_SERVICE BUILD_DIR
set -eu
lumetry=$1
service=$2
build=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-status.XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One launch with --status under its own bus; prints the status file.
# $1 binary, $2 scratch home, $3 log of notifications received
status_of() {
    bin=$1 home=$2 log=$3
    mkdir -p "$home/run" && chmod 700 "$home/run"
    rm -f "$home/status.txt"
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
    SERVICE=$service BIN=$bin LOG=$log HOMEDIR=$home \
    dbus-run-session -- sh -c '
        "$SERVICE" "$LOG" > "$HOMEDIR/service.out" &
        service=$!
        i=0; until grep -q ready "$HOMEDIR/service.out" 2>/dev/null; do
            i=$((i+1)); [ $i -lt 100 ] || { echo "notification service did not start" >&2; exit 1; }; sleep 0.1
        done
        "$BIN" --status "$HOMEDIR/status.txt" --test-notification 2> "$HOMEDIR/stderr.txt" &
        app=$!
        i=0; until [ -s "$HOMEDIR/status.txt" ] && ! grep -q pending "$HOMEDIR/status.txt"; do
            i=$((i+1)); [ $i -lt 300 ] || { echo "no status file after 30 s" >&2; kill $app; exit 1; }; sleep 0.1
        done
        kill $app $service; wait $app $service 2>/dev/null || true
    '
    cat "$home/status.txt"
}

expect() {
    [ "$1" = "$2" ] || { printf 'FAIL: %s\n--- got\n%s\n--- expected\n%s\n' "$3" "$1" "$2" >&2; exit 1; }
}

# The build-tree binary is not the installed application: no login item, and
# its test notification is not sent.
home=$scratch/build-home
got=$(status_of "$lumetry" "$home" "$home/notifications.log")
expect "$got" "login-item: notFound
notifications: authorized
windows-visible: 1
test-notification: not delivered" "build-tree binary, first launch"
[ ! -s "$home/notifications.log" ] || fail "the build-tree binary sent a notification"

# The installed application registers at login and reaches the server.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/lumetry" ] || fail "no bin/lumetry under the prefix"
desktop-file-validate "$prefix/share/applications/lumetry.desktop" || fail "the desktop entry is not valid"
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumetry.svg" ] || fail "no icon in the hicolor theme"
home=$scratch/installed-home
got=$(status_of "$prefix/bin/lumetry" "$home" "$home/notifications.log")
expect "$got" "login-item: enabled
notifications: authorized
windows-visible: 1
test-notification: delivered" "installed application, first launch"
expect "$(cat "$home/notifications.log")" "$(printf 'Lumetry notifications work\tThis is the test from the launch check.')" \
    "the test notification's title and body"
grep -q "^Exec=.*$prefix/bin/lumetry" "$home/config/autostart/lumetry.desktop" || fail "no autostart entry for the installed program"

# A later launch closes its main window at start.
got=$(status_of "$prefix/bin/lumetry" "$home" "$home/notifications.log")
expect "$got" "login-item: enabled
notifications: authorized
windows-visible: 0
test-notification: delivered" "installed application, later launch"
# A --status launch that finds no Lumetry running is an ordinary launch plus
# the file: it keeps history and holds the single-instance lock, so a plain
# launch after it hands over to it and ends instead of recording beside it,
# also one given another runtime folder (an ssh login beside the desktop).
home=$scratch/alone-home
mkdir -p "$home/run" "$home/other-run" && chmod 700 "$home/run" "$home/other-run"
runtime=$home/run
# Replaces the calling (sub)shell by the command in the scratch account, so
# that a launch in the background is known by its own pid.
run_in() {
    exec env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" "$@"
}
(run_in "$lumetry" --status "$home/status.txt" 2> "$home/status.err") &
app=$!
i=0; until [ -s "$home/status.txt" ]; do
    i=$((i+1)); [ $i -lt 300 ] || { kill $app; fail "no status file after 30 s"; }; sleep 0.1
done
[ -n "$(find "$home/data" -name history.sqlite)" ] || { kill $app; fail "the lone --status launch keeps no history"; }
for runtime in "$home/run" "$home/other-run"; do
    status=0; (run_in timeout 20 "$lumetry" 2> "$home/plain.err") || status=$?
    kill -0 $app 2>/dev/null || fail "the --status launch ended when a plain launch came"
    [ "$status" -eq 0 ] || { kill $app; fail "a plain launch in $runtime after a lone --status launch ended with status $status (124: it kept running beside it)"; }
done
kill $app; wait $app 2>/dev/null || true

# Launches with other homes (another HOME, XDG folders and runtime folder)
# meet at one history file however they spell it, and at a running one's own
# history given by its path: the later launch hands over and ends instead of
# recording into the same file beside it.
mkdir -p "$scratch/shared" && ln -s shared "$scratch/shared-link"
first=$scratch/first-home second=$scratch/second-home
mkdir -p "$first/run" "$second/run" && chmod 700 "$first/run" "$second/run"
for given in "$scratch/shared/h.sqlite" ""; do
    home=$first runtime=$first/run
    rm -f "$home/status.txt"
    if [ -n "$given" ]; then
        (run_in "$lumetry" --status "$home/status.txt" --history-db "$given" 2> "$home/status.err") &
        theirs=$scratch/shared-link/../shared-link//h.sqlite
    else
        (run_in "$lumetry" --status "$home/status.txt" 2> "$home/status.err") &
        theirs=$first/data/Lumetry/history.sqlite
    fi
    app=$!
    i=0; until [ -s "$home/status.txt" ]; do
        i=$((i+1)); [ $i -lt 300 ] || { kill $app; fail "no status file after 30 s"; }; sleep 0.1
    done
    home=$second runtime=$second/run
    status=0; (run_in timeout 20 "$lumetry" --history-db "$theirs" 2> "$home/plain.err") || status=$?
    kill -0 $app 2>/dev/null || fail "the first launch ended when one with another home came"
    [ "$status" -eq 0 ] || { kill $app; fail "a launch with another home given $theirs ended with status $status (124: it kept recording beside the first)"; }
    kill $app; wait $app 2>/dev/null || true
done
echo "status file: ok"
