#!/bin/sh
# Lumetry whose history can't be kept (the log beside its file is a pipe)
# runs on without it and says once on standard error what closed it, in the
# recorder's words, as its screens show them.
# Usage: history-closed.sh LUMETRY
set -eu
lumetry=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-closed.XXXXXX")
app=""
trap '[ -z "$app" ] || end_programs "$app"; rm -rf "$scratch"' EXIT
. "$(dirname "$0")/../../support/scratch-steps.sh"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus"
mkdir -p "$XDG_DATA_HOME/Lumetry" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_DATA_HOME/Lumetry" "$XDG_RUNTIME_DIR"
mkfifo "$XDG_DATA_HOME/Lumetry/history.sqlite-wal"
data=$(realpath "$XDG_DATA_HOME/Lumetry")

fail() {
    echo "FAIL: $*" >&2
    cat "$scratch/err" >&2 2>/dev/null || true
    exit 1
}

"$lumetry" 2> "$scratch/err" &
app=$!
expected="Lumetry can't keep history: History's log, $data/history.sqlite-wal, can't be used (it is not a plain file); remove it and start Lumetry again"
i=0
until grep -qxF -- "$expected" "$scratch/err"; do
    kill -0 "$app" 2>/dev/null || fail "Lumetry ended"
    i=$((i + 1)); [ "$i" -lt 600 ] || fail "standard error never said what closed history"
    sleep 0.1
done
# Readings go on meanwhile, and say nothing more of it.
sleep 6
kill -0 "$app" 2>/dev/null || fail "Lumetry ended without its history"
[ "$(grep -c "^Lumetry can't keep history" "$scratch/err")" -eq 1 ] || fail "what closed history was said more than once"
kill "$app"
wait "$app" 2>/dev/null || true
app=""
echo "history closed: ok"
