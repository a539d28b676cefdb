#!/usr/bin/env bash
# A scan by `lumetry --check-storage` of a tree deeper than any path can
# name (20,000 nested folders, bench/make-deep-tree.py) beside `du -s`, on
# all cores, through bench/scan-vs-peers.sh: a walk that costs more per
# folder the deeper it goes shows here as a ratio far above du's.
#
# Usage: bench/deep-vs-du.sh [BUILD_DIR] [DEPTH]
#   BUILD_DIR  holds the lumetry binary (default: build)
#   DEPTH      levels of the tree (default 20000); the tree is made once in
#              BUILD_DIR/deep-tree-DEPTH (a few seconds, about 170 MB)
# Environment: RUNS (default 5), as for scan-vs-peers.sh.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
depth=${2:-20000}
tree="$build/deep-tree-$depth"
python3 "$here/make-deep-tree.py" "$tree" "$depth"
TWO_CORES=0 "$here/scan-vs-peers.sh" "$build" "$tree"
