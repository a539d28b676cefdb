#!/bin/sh
# The desktop tests' own X server keeps every connection while short-lived
# clients come and go: with the tray host gone no client stays, and each
# client that leaves last must not take the ones still connecting with it.
# 4 x 50 clients at once; each must open the display.
set -eu
desktop_name=xcheck
support=$(dirname "$0")
. "$support/x-desktop.sh"

kill "$tray"; ends_within 300 "$tray" || fail "the tray host did not end when asked to"
clients=""
for k in 1 2 3 4; do
    (
        j=0
        while [ "$j" -lt 50 ]; do
            xwininfo -root > /dev/null 2>> "$scratch/clients.err" || echo "$k" >> "$scratch/refused"
            j=$((j + 1))
        done
    ) &
    clients="$clients $!"
done
for c in $clients; do ends_within 600 "$c" || fail "the clients did not finish"; done
[ ! -s "$scratch/refused" ] || fail "$(wc -l < "$scratch/refused") of 200 clients could not open $DISPLAY"
echo "x desktop connections: ok"
