# Sourced by the desktop tests: a scratch folder, an X server of our own
# (Xvfb) with an XEmbed tray host (trayer), and an account (HOME, XDG
# folders) inside the scratch folder. Sets: scratch, pids, xserver, tray,
# DISPLAY.
# Usage: desktop_name=NAME; support=FOLDER; . "$support/x-desktop.sh", FOLDER
# being this file's folder as the caller reaches it: sh tells a sourced file
# its caller's $0, never its own path. xvfb_tcp=1 also listens on TCP.
# The tray sits at the top right unless tray_edge (top, bottom, left, right)
# and tray_align (left, center, right) say otherwise.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-$desktop_name.XXXXXX")
pids=""
cleanup() {
    # shellcheck disable=SC2086
    end_programs $pids
    [ -n "${KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
. "${support:?x-desktop.sh needs support, the folder it lies in}/scratch-steps.sh"

# -noreset: an X server resets when its last client leaves, and drops every
# connection still in its handshake; a poll that ends while trayer or the app
# connects would take their connection with it ("cannot open display").
# Only a test that sets xvfb_tcp has it listen on TCP as well, for clients the
# server can't name by their process.
if [ -n "${xvfb_tcp:-}" ]; then listen="-listen tcp"; else listen="-nolisten tcp"; fi
# shellcheck disable=SC2086
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 $listen 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xserver=$!; pids="$pids $xserver"
# Fails at once when the X server has ended, else true.
xserver_alive() { kill -0 "$xserver" 2>/dev/null || fail "the X server ended"; }
display_known() { xserver_alive && [ -n "$(sed -n '1{/^[0-9][0-9]*$/p}' "$scratch/display" 2>/dev/null)" ]; }
within 300 display_known || fail "Xvfb did not give its display number"
export DISPLAY=":$(sed -n 1p "$scratch/display")"
x_answers() { xserver_alive && xwininfo -root > /dev/null 2>&1; }
within 300 x_answers || fail "the X server on $DISPLAY does not answer"
trayer --edge "${tray_edge:-top}" --align "${tray_align:-right}" --widthtype request --height 24 > "$scratch/trayer.log" 2>&1 &
tray=$!; pids="$pids $tray"
tray_host_up() {
    xserver_alive
    kill -0 "$tray" 2>/dev/null || fail "the tray host ended"
    xwininfo -name panel > /dev/null 2>&1
}
within 300 tray_host_up || fail "the tray host did not show its panel"

scratch_account
unset QT_QPA_PLATFORM

# Lumetry's icon in the tray host, once embedded: its window id, or nothing.
tray_icon() { xwininfo -tree -name panel 2>/dev/null | awk '/\("lumetry"/ { print $1; exit }'; }
tray_icon_shown() { [ -n "$(tray_icon)" ]; }
# A left click on the tray icon. The icon is looked up until found (a lookup
# can miss while other windows come and go) and the pointer is on it before
# the button goes down.
click_tray_icon() {
    within 300 tray_icon_shown || fail "the tray icon is gone"
    timeout 30 xdotool mousemove --sync --window "$(tray_icon)" 6 6 click 1 || fail "the pointer did not reach the tray icon"
}
# True once window $1 has the keyboard focus: the application has caught up
# with showing and activating it.
has_focus() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
# Gives window $1 the keyboard focus, asking again until it has it: a window
# mapped a moment ago may refuse the first request.
focus_window() { within 300 focus_once "$1" || fail "window $1 did not get the keyboard focus"; }
focus_once() { xdotool windowfocus "$1" 2>/dev/null; has_focus "$1"; }

# Waits up to $1 tenths of a second for our process $2 to end; then its exit
# status is in $status and its pid is no longer ours to end at cleanup (by
# then it may be another program's).
ends_within() {
    within "$1" gone "$2" || return 1
    status=0; wait "$2" || status=$?
    forget "$2"
}
# Our process $1 has been seen gone: cleanup no longer ends it.
forget() { pids=$(for p in $pids; do [ "$p" = "$1" ] || printf ' %s' "$p"; done); }
