#!/bin/sh
# Appearance switches read back from a real X server of our own (Xvfb),
# with the main window managed by openbox.
# Usage: scheme-switch.sh TEST-PROGRAM
set -eu
program=$1

desktop_name=scheme
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"

wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids="$pids $!"
within 300 wm_answers || fail "openbox did not start"
QT_QPA_PLATFORM=xcb "$program" || fail "a section does not read after a switch"
echo "scheme switch on the desktop: ok"
