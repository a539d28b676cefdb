#!/bin/sh
# A test runner's option (--gtest_list_tests, say) is no file to seed: the
# seeder ends with status 2 and writes nothing in the folder it runs in.
# Usage: refuses-option.sh SEEDER
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumetry-seedoption.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
for option in --gtest_list_tests -h; do
    status=0
    (cd "$scratch" && timeout 60 "$1" "$option") >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || { echo "FAIL: $option ended with status $status" >&2; exit 1; }
    left=$(ls -A "$scratch")
    [ -z "$left" ] || { echo "FAIL: $option left $left" >&2; exit 1; }
done
echo "seeder refuses options: ok"
