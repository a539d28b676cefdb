#!/bin/sh
# Where the panel opens on a real X server of our own (Xvfb, 1280 x 800)
# with the XEmbed tray (trayer) on the given edge: a click on the tray icon
# opens the panel wholly on the screen, beside the icon on the side away from
# the screen edge (below a top tray, above a bottom one, beside a side one),
# within a few pixels of it, across from the icon's centre, and over neither
# the icon nor the tray.
# Usage: panel-placement.sh LUMETRY EDGE ALIGN   (trayer's --edge and --align)
# A tray of one icon in a corner can't be told from a top or bottom one, so
# side trays are tried with the icon half way down the edge (align center).
set -eu
lumetry=$1
tray_edge=$2
tray_align=$3

desktop_name=placement-$tray_edge-$tray_align
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"
screen_w=1280 screen_h=800

. "$(dirname "$0")/tray-launch.sh"

tray_icon() { xwininfo -tree -name panel 2>/dev/null | awk '/\("lumetry"/ { print $1; exit }'; }
# "x y width height" of a window in root coordinates.
geometry() {
    xwininfo "$@" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

end_first_launch

# The panel is measured as it opens with a reading: before one its body is short.
launch_in_tray later
icon=$(tray_icon)
# An icon embedded a moment ago may miss its first click: try up to three.
for try in 1 2 3; do
    panel_shown || xdotool mousemove --window "$icon" 6 6 click 1
    ! within 50 panel_shown || break
done
panel_shown || fail "a click on the tray icon did not open the panel"

set -- $(geometry -id "$(panel_id)"); px=$1 py=$2 pw=$3 ph=$4
set -- $(geometry -id "$icon"); ix=$1 iy=$2 iw=$3 ih=$4
set -- $(geometry -name panel); tx=$1 ty=$2 tw=$3 th=$4
where="panel $pw x $ph at $px,$py; icon $iw x $ih at $ix,$iy; tray $tw x $th at $tx,$ty"
echo "$tray_edge $tray_align: $where"

[ "$px" -ge 0 ] && [ "$py" -ge 0 ] && [ $((px + pw)) -le "$screen_w" ] && [ $((py + ph)) -le "$screen_h" ] \
    || fail "the panel is not wholly on the screen: $where"
[ "$ph" -ge 200 ] || fail "the panel is too short to be the whole panel: $where"
# Disjoint rectangles: one lies wholly to a side of the other.
apart() { [ $(($1 + $3)) -le "$5" ] || [ $(($5 + $7)) -le "$1" ] || [ $(($2 + $4)) -le "$6" ] || [ $(($6 + $8)) -le "$2" ]; }
apart "$px" "$py" "$pw" "$ph" "$ix" "$iy" "$iw" "$ih" || fail "the panel covers the tray icon: $where"
apart "$px" "$py" "$pw" "$ph" "$tx" "$ty" "$tw" "$th" || fail "the panel covers the tray: $where"
case $tray_edge in
    top | bottom) centre=$((ix + iw / 2)) from=$px size=$pw ;;
    *) centre=$((iy + ih / 2)) from=$py size=$ph ;;
esac
[ "$from" -le "$centre" ] && [ "$centre" -lt $((from + size)) ] || fail "the panel is not across from the icon: $where"
case $tray_edge in
    top) gap=$((py - (iy + ih))) ;;
    bottom) gap=$((iy - (py + ph))) ;;
    left) gap=$((px - (ix + iw))) ;;
    right) gap=$((ix - (px + pw))) ;;
esac
[ "$gap" -ge 0 ] && [ "$gap" -le 12 ] || fail "the panel is not beside the icon on the $tray_edge tray (gap $gap): $where"

xdotool key ctrl+q
ends_within 300 "$app" || fail "Ctrl+Q in the panel did not end the application"
[ "$status" -eq 0 ] || fail "Ctrl+Q in the panel ended the application with status $status"
echo "panel placement ($tray_edge $tray_align): ok"
