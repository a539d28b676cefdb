#!/bin/sh
# "lumetry --seed-history PATH", as the program is run: the option reaches the
# seeding, which writes a day of history to PATH, not elsewhere, and says what
# it wrote; without a path it says one is needed; in the data folder it
# refuses, leaving the history as it was.
# Usage: seed-history-option.sh LUMETRY
set -eu
lumetry=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-seedoption.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$scratch/work" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

fail() { echo "FAIL: $*" >&2; exit 1; }

run() {
    status=0
    (cd "$scratch/work" && timeout 120 "$lumetry" "$@") > "$scratch/out" 2> "$scratch/err" || status=$?
}

target="$scratch/seeded/h.sqlite"
run --seed-history "$target"
[ "$status" -eq 0 ] || { cat "$scratch/err" >&2; fail "--seed-history ended with status $status"; }
grep -Eq '^seeded [1-9][0-9]* samples, [0-9]+ episodes, [0-9]+ alerts, gap [0-9]+-[0-9]+$' "$scratch/out" ||
    { cat "$scratch/out" "$scratch/err" >&2; fail "--seed-history did not say what it seeded"; }
[ "$(head -c 15 "$target" 2>/dev/null)" = "SQLite format 3" ] || fail "--seed-history wrote no history to $target"
[ -z "$(ls -A "$scratch/work")" ] || fail "--seed-history wrote into the folder it ran in: $(ls -A "$scratch/work")"

run --seed-history
[ "$status" -eq 2 ] || fail "--seed-history without a path ended with status $status"
[ "$(cat "$scratch/err")" = "--seed-history needs a path" ] || { cat "$scratch/err" >&2; fail "no path was not named"; }

real="$XDG_DATA_HOME/Lumetry/history.sqlite"
mkdir -p "$(dirname "$real")" && echo "the user's own history" > "$real"
run --seed-history "$real"
[ "$status" -eq 2 ] || fail "--seed-history on the real history ended with status $status"
grep -q '^--seed-history refuses' "$scratch/err" || { cat "$scratch/err" >&2; fail "the real history was not refused"; }
[ "$(cat "$real")" = "the user's own history" ] || fail "the real history was changed"
echo "seed-history option: ok"
