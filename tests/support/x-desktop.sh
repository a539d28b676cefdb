# Sourced by the desktop tests: a scratch folder, an X server of our own
# (Xvfb) with an XEmbed tray host (trayer), and an account (HOME, XDG
# folders) inside the scratch folder. Sets: scratch, pids, tray, DISPLAY.
# Usage: desktop_name=NAME; . x-desktop.sh
# The tray sits at the top right unless tray_edge (top, bottom, left, right)
# and tray_align (left, center, right) say otherwise.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-$desktop_name.XXXXXX")
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    [ -n "${KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
# A failure shows what each launch wrote on standard error, so a run that
# can't be repeated still says why.
fail() {
    echo "FAIL: $*" >&2
    for f in "$scratch"/*.err; do
        [ -s "$f" ] || continue
        echo "--- last lines of $(basename "$f")" >&2
        tail -n 40 "$f" >&2
    done
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
within() {
    n=$1; shift
    i=0
    until "$@"; do
        i=$((i + 1)); [ "$i" -lt "$n" ] || return 1; sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
pids="$pids $!"
within 300 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")"
trayer --edge "${tray_edge:-top}" --align "${tray_align:-right}" --widthtype request --height 24 > "$scratch/trayer.log" 2>&1 &
tray=$!; pids="$pids $tray"
within 300 sh -c 'xwininfo -name panel > /dev/null 2>&1' || fail "the tray host did not start"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

# Lumetry's icon in the tray host, once embedded: its window id, or nothing.
tray_icon() { xwininfo -tree -name panel 2>/dev/null | awk '/\("lumetry"/ { print $1; exit }'; }
tray_icon_shown() { [ -n "$(tray_icon)" ]; }
# A left click on the tray icon. The icon is looked up until found (a lookup
# can miss while other windows come and go) and the pointer is on it before
# the button goes down.
click_tray_icon() {
    within 300 tray_icon_shown || fail "the tray icon is gone"
    xdotool mousemove --sync --window "$(tray_icon)" 6 6 click 1
}
# True once window $1 has the keyboard focus: the application has caught up
# with showing and activating it.
has_focus() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
