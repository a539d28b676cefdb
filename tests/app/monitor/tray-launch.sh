# What the tray panel's desktop tests share, sourced after x-desktop.sh: the
# visible windows called "Lumetry" told apart by width (the panel is 288 px
# wide, the main window wider), a first launch ended so that the next one
# starts in the tray alone, and such a later launch.

# "id width" per visible window called "Lumetry".
lumetry_windows() {
    for w in $(xdotool search --onlyvisible --name '^Lumetry$' 2>/dev/null); do
        echo "$w $(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')"
    done
}
panel_id() { lumetry_windows | awk '$2 == 288 { print $1; exit }'; }
panel_shown() { [ -n "$(panel_id)" ]; }
window_shown() { lumetry_windows | awk '$2 > 288 { found = 1 } END { exit !found }'; }

# The first launch shows the window, which could cover the tray; Ctrl+Q ends it.
end_first_launch() {
    "$lumetry" 2> "$scratch/first.err" &
    app=$!; pids="$pids $app"
    within 150 window_shown || fail "the window did not appear on the first launch"
    w=$(lumetry_windows | awk '$2 > 288 { print $1; exit }')
    focus_window "$w"
    xdotool key ctrl+q
    ends_within 300 "$app" || fail "Ctrl+Q did not end the first launch"
    [ "$status" -eq 0 ] || fail "the first launch ended with status $status"
}

# A later launch, in the tray alone, with its start-up marks on standard error
# ($scratch/$1.err); returns once its first reading is in. Until then the
# panel says "Reading…" with a short body, which a sanitized build on a busy
# machine can take many seconds to fill.
launch_in_tray() {
    LUMETRY_START_TRACE=1 "$lumetry" 2> "$scratch/$1.err" &
    app=$!; pids="$pids $app"
    within 150 tray_icon_shown || fail "the tray icon did not appear"
    within 600 has_read "$1" || fail "the $1 launch had no reading within 60 s"
}
has_read() {
    kill -0 "$app" 2>/dev/null || fail "the $1 launch ended"
    grep -q ' first reading$' "$scratch/$1.err"
}
# True when launch $1 said anything on standard error but its start-up marks.
said_more() { grep -qv '^start ' "$scratch/$1.err"; }
