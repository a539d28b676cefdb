#!/bin/sh
# Lumetry started where there is no desktop (a login over SSH, a console):
# "lumetry" and "lumetry --help" say in one line what they need and end with
# status 1, also when DISPLAY names an X server that isn't there; the
# command-line modes still run.
# Usage: no-display.sh LUMETRY
set -eu
lumetry=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-nodisplay.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
expected="Lumetry needs a graphical desktop (X11 or Wayland) and found none here; lumetry --check works without one."

fail() { echo "FAIL: $*" >&2; exit 1; }

# An X display number nobody serves.
absent=""
for n in 4711 4712 4713 4714 4715; do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { absent=":$n"; break; }
done
[ -n "$absent" ] || fail "no unused display number"

run() {
    status=0
    timeout 60 "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
}

for display in "" "$absent"; do
    for args in "" "--help"; do
        if [ -n "$display" ]; then
            # shellcheck disable=SC2086
            run env DISPLAY="$display" "$lumetry" $args
        else
            # shellcheck disable=SC2086
            run "$lumetry" $args
        fi
        what="lumetry $args with DISPLAY=${display:-(unset)}"
        [ "$status" -eq 1 ] || { cat "$scratch/err" >&2; fail "$what ended with status $status"; }
        [ "$(cat "$scratch/err")" = "$expected" ] || { cat "$scratch/err" >&2; fail "$what did not print the one line"; }
        [ ! -s "$scratch/out" ] || fail "$what wrote to standard output"
    done
done

run "$lumetry" --check
[ "$status" -eq 0 ] || fail "--check without a display ended with status $status"
grep -q '^memory ' "$scratch/out" || fail "--check without a display printed no memory line"
echo "no display: ok"
