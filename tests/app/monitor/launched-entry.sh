#!/bin/sh
# Programs launched from desktop entries in the scratch account's data
# folder, listed in the Monitor on a real X server of our own (Xvfb).
# Usage: launched-entry.sh TEST-PROGRAM
set -eu
program=$1

desktop_name=entry
support=$(dirname "$0")/../../support
. "$support/x-desktop.sh"

QT_QPA_PLATFORM=xcb "$program" || fail "a launched program is not shown by its entry"
echo "launched entry: ok"
