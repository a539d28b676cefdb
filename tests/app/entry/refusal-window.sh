#!/bin/sh
# A launch that can't start, on a real X server of our own (Xvfb): its line
# on standard error and a window "Lumetry" saying it, up until its button is
# pressed; then the launch ends with the refusal's status. Refused before the
# application is made (a --history-db file that is no history) and after it
# (a data folder of another user, as root only). SIGTERM ends it with the
# window open, by the signal. A --capture launch, a script's, says it on
# standard error alone.
# Usage: refusal-window.sh LUMETRY
set -eu
lumetry=$1

desktop_name=refusal
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"

refusal_window() { xdotool search --onlyvisible --name '^Lumetry$' 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(refusal_window)" ]; }
said() { [ -s "$scratch/$1.err" ]; }

# Starts a launch that refuses, NAME, and waits for its window and its LINE.
# Usage: refused NAME LINE ARGS...
refused() {
    name=$1 line=$2; shift 2
    "$lumetry" "$@" 2> "$scratch/$name.err" &
    app=$!; pids="$pids $app"
    within 300 window_shown || fail "$name: no window showed the refusal"
    within 100 said "$name" || fail "$name: nothing on standard error"
    grep -qF -- "$line" "$scratch/$name.err" || fail "$name: standard error lacks \"$line\""
    sleep 1
    kill -0 "$app" 2>/dev/null || fail "$name: the launch ended before the window's button was pressed"
}

# Usage: shown_until_pressed NAME STATUS LINE ARGS...
shown_until_pressed() {
    name=$1 expected=$2 sentence=$3; shift 3
    refused "$name" "$sentence" "$@"
    focus_window "$(refusal_window)"
    xdotool key Return
    ends_within 300 "$app" || fail "$name: pressing the window's button did not end the launch"
    [ "$status" -eq "$expected" ] || fail "$name: the launch ended with status $status, not $expected"
    ! window_shown || fail "$name: the window stayed"
}

mkdir -p "$XDG_DATA_HOME"
printf 'not a history, and kept as it is' > "$scratch/theirs.db"
shown_until_pressed history-db 2 "--history-db refuses $scratch/theirs.db: it isn't a Lumetry history" \
    --history-db "$scratch/theirs.db"

status=0; timeout 60 "$lumetry" --history-db "$scratch/theirs.db" --capture "$scratch/shots" \
    2> "$scratch/capture.err" || status=$?
[ "$status" -eq 2 ] || fail "a refused --capture launch ended with status $status"
grep -qF "it isn't a Lumetry history" "$scratch/capture.err" || fail "a refused --capture launch said nothing"
! window_shown || fail "a refused --capture launch showed a window"

# Refused once its application is made, at a lock a program of the user's
# holds that doesn't answer: SIGTERM (the session ending) ends the launch with
# its window open, as it ends a program that does nothing on it.
lock="$XDG_RUNTIME_DIR/lumetry.lock"
: > "$lock" && chmod 600 "$lock"
(flock 9 && exec sleep 600) 9> "$lock" &
holder=$!; pids="$pids $holder"
lock_held() { ! flock -n "$lock" true; }
within 100 lock_held || fail "the lock could not be held for the launch to meet"
refused signalled "Lumetry can't start: $lock is locked by"
kill -s TERM "$app"
ends_within 300 "$app" || fail "signalled: SIGTERM did not end the refused launch"
[ "$status" -eq 143 ] || fail "signalled: the launch ended with status $status on SIGTERM, not 143 (ended by it)"
! window_shown || fail "signalled: the window stayed"
kill "$holder"; ends_within 300 "$holder" || fail "the lock's holder did not end when asked to"

if [ "$(id -u)" -eq 0 ]; then
    # Left by a run as another user (as one with sudo leaves it root's).
    mkdir -p "$XDG_DATA_HOME/Lumetry" && chown nobody "$XDG_DATA_HOME/Lumetry"
    shown_until_pressed data-folder 1 "Lumetry can't start: the folder for its lock, $XDG_DATA_HOME/Lumetry, isn't safe to use (it belongs to another user); ask the computer's administrator to make it yours or remove it, then start Lumetry again."
fi
echo "refusal window: ok"
