#!/bin/sh
# The tray panel on a real X server of our own (Xvfb) with an XEmbed tray
# (trayer): a click on Lumetry's tray icon opens the panel, 288 px wide;
# its "Open Lumetry" row closes it and shows the main window; Ctrl+Q in the
# panel ends the application with status 0; and from the keyboard alone
# (Shift+Tab from the end to "Open Lumetry", then Return) the panel opens
# the window too.
# Usage: tray-panel.sh LUMETRY
set -eu
lumetry=$1

desktop_name=panel
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"

. "$(dirname "$0")/tray-launch.sh"

end_first_launch

launch_in_tray later
! window_shown || fail "the window is open on a later launch"

# A click on the tray icon opens the panel.
click_tray_icon
within 300 panel_shown || fail "a click on the tray icon did not open the panel"

# "Open Lumetry" is the first of the footer's rows: 74 px above the panel's bottom edge.
p=$(panel_id)
eval "$(xdotool getwindowgeometry --shell "$p")"
xdotool mousemove $((X + 40)) $((Y + HEIGHT - 74)) click 1
within 300 window_shown || fail "\"Open Lumetry\" did not show the window"
panel_closed() { ! panel_shown; }
within 50 panel_closed || fail "the panel stayed open after \"Open Lumetry\""

# Ctrl+Q from the panel quits. The click waits until the application has
# caught up with showing the window: the window has the keyboard focus.
w=$(lumetry_windows | awk '$2 > 288 { print $1; exit }')
within 300 has_focus "$w" || fail "the window shown by \"Open Lumetry\" did not get the keyboard focus"
click_tray_icon
within 300 panel_shown || fail "the panel did not open a second time"
xdotool key ctrl+q
ends_within 300 "$app" || fail "Ctrl+Q in the panel did not end the application"
[ "$status" -eq 0 ] || fail "Ctrl+Q in the panel ended the application with status $status"

# The keyboard alone: Shift+Tab goes back from the end, past "Quit Lumetry"
# and "Send feedback…", to "Open Lumetry", and Return presses it.
launch_in_tray keyboard
click_tray_icon
within 300 panel_shown || fail "the panel did not open for the keyboard"
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Return
within 300 window_shown || fail "Shift+Tab to \"Open Lumetry\" and Return did not show the window"
w=$(lumetry_windows | awk '$2 > 288 { print $1; exit }')
focus_window "$w"
xdotool key ctrl+q
ends_within 300 "$app" || fail "Ctrl+Q did not end the keyboard's launch"
for f in first later keyboard; do
    ! said_more "$f" || { cat "$scratch/$f.err" >&2; fail "the $f launch wrote to standard error"; }
done
echo "tray panel: ok"
