#!/bin/sh
# The desktop tests' own X server keeps every connection while short-lived
# clients come and go: with the tray host gone no client stays, and each
# client that leaves last must not take the ones still connecting with it.
# 4 x 50 clients at once; each must open the display. And a test's cleanup
# waits for the programs it ends before their folder goes.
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

# At its end a desktop test ends what it started and waits for it: a program
# still writing in its home on the way out (as Lumetry does on SIGTERM) has
# ended when the test has, and the scratch folder is gone whole.
outer=$scratch
status=0
(
    desktop_name=xcheck-quit
    . "$support/x-desktop.sh"
    sh -c 'trap "sleep 1; echo bye > \"\$HOME/quit.log\"; exit 0" TERM; : > "$HOME/ready"; while :; do sleep 0.1; done' &
    pids="$pids $!"
    echo "$! $scratch" > "$outer/quitting"
    within 100 test -e "$HOME/ready" || fail "the quitting program did not start"
) || status=$?
[ "$status" -eq 0 ] || fail "a desktop test's cleanup ended with status $status"
read -r quitting inner < "$outer/quitting"
! kill -0 "$quitting" 2>/dev/null || fail "a desktop test ended while a program it started was still quitting"
[ ! -e "$inner" ] || fail "a desktop test left its folder behind: $inner"
echo "x desktop cleanup: ok"
