#!/bin/sh
# The polite quit on a real X server of our own (Xvfb): first with no window
# manager, where windows get WM_DELETE_WINDOW directly, then under openbox,
# which is asked with _NET_CLOSE_WINDOW. The server listens on TCP too.
# Usage: polite-quit.sh TEST-PROGRAM CLOSE-RECORDER
set -eu
program=$1
export LUMETRY_CLOSE_RECORDER=$2

desktop_name=quit
xvfb_tcp=1
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"
# The same server reached over TCP, where it can't name the client's process.
export LUMETRY_TCP_DISPLAY="localhost$DISPLAY"

wm_answers() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

! wm_answers || fail "a window manager answers before openbox runs"
LUMETRY_EXPECT_ROUTE=direct "$program" || fail "the polite quit without a window manager"

openbox --sm-disable > "$scratch/openbox.log" 2>&1 &
pids="$pids $!"
within 300 wm_answers || fail "openbox did not start"
LUMETRY_EXPECT_ROUTE=windowManager "$program" || fail "the polite quit under openbox"
echo "polite quit: ok"
