#!/bin/sh
# Lumetry on a real X server of our own (Xvfb) with an XEmbed tray (trayer):
# the first launch shows the window "Lumetry" and the tray icon; Ctrl+Q ends
# it with status 0; a later launch shows no window and keeps the tray icon; another plain launch asks it for its window and ends with 0; it
# runs 10 s without a line on standard error.
# Usage: desktop-run.sh LUMETRY
set -eu
lumetry=$1

desktop_name=desktop
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"

window_shown() { [ -n "$(xdotool search --onlyvisible --name '^Lumetry$' 2>/dev/null)" ]; }
tray_icon_shown() { xwininfo -tree -name panel 2>/dev/null | grep -q '("lumetry"'; }
quit_by_keyboard() {
    w=$(xdotool search --onlyvisible --name '^Lumetry$' | head -n 1)
    focus_window "$w"
    xdotool key ctrl+q
}

# First launch: the window and the tray icon.
"$lumetry" 2> "$scratch/first.err" &
app=$!; pids="$pids $app"
within 150 window_shown || fail "the window \"Lumetry\" did not appear on the first launch"
within 150 tray_icon_shown || fail "the tray icon did not appear"
quit_by_keyboard
ends_within 300 "$app" || fail "Ctrl+Q did not end the application"
[ "$status" -eq 0 ] || fail "Ctrl+Q ended the application with status $status"

# A later launch: only the tray icon.
"$lumetry" 2> "$scratch/later.err" &
app=$!; pids="$pids $app"
within 150 tray_icon_shown || fail "the tray icon did not appear on a later launch"
sleep 2
! window_shown || fail "the window stayed open on a later launch"

# Another plain launch hands over to the running one and ends.
status=0; timeout 20 "$lumetry" 2> "$scratch/handover.err" || status=$?
[ "$status" -eq 0 ] || fail "a second launch ended with status $status"
within 300 window_shown || fail "the running application did not show its window when asked"

# A launch with --status runs beside it instead of handing over.
"$lumetry" --status "$scratch/status.txt" 2> "$scratch/beside.err" &
beside=$!; pids="$pids $beside"
within 150 test -s "$scratch/status.txt" || fail "a --status launch beside the running one wrote no status file"
kill -0 "$beside" 2>/dev/null || fail "the --status launch ended instead of running beside"
kill "$beside"; ends_within 300 "$beside" || fail "the --status launch did not end when asked to"

# Ten quiet seconds.
sleep 10
kill -0 "$app" 2>/dev/null || fail "the application did not survive 10 s"
for f in first later handover; do
    [ ! -s "$scratch/$f.err" ] || { cat "$scratch/$f.err" >&2; fail "standard error of the $f launch is not empty"; }
done
quit_by_keyboard
ends_within 300 "$app" || fail "Ctrl+Q did not end the application after its quiet run"
[ "$status" -eq 0 ] || fail "Ctrl+Q ended the application with status $status"

# Without a tray a later launch keeps its window: nothing else would be left on screen.
kill "$tray"; ends_within 300 "$tray" || fail "the tray host did not end when asked to"
"$lumetry" 2> /dev/null &
app=$!; pids="$pids $app"
within 150 window_shown || fail "the window did not appear without a tray"
sleep 2
window_shown || fail "a later launch without a tray closed its window"
quit_by_keyboard
ends_within 300 "$app" || fail "Ctrl+Q did not end the application without a tray"
echo "desktop run: ok"
