#!/bin/sh
# Runs every benchmark program built under the folder once, in name order, and stops at the first
# that ends non-zero: a benchmark whose own check failed ends so, and its figures mean nothing.
# The programs the benchmarks start themselves (the timed client and the bare dialog of the
# start-up benchmark) are not run on their own.
#   bench/run-benchmarks.sh BUILD-BENCH/bench [BENCHMARK ARGUMENT...]
set -eu
folder=$1
shift
found=0
for program in $(find "$folder" -type f -perm -u+x -name 'bench_*' ! -name bench_client_startup_child ! -name bench_bare_dialog | sort); do
    found=$((found + 1))
    echo "== $program"
    if ! "$program" "$@"; then
        echo "$program ended non-zero" >&2
        exit 1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "no benchmark program under $folder" >&2
    exit 1
fi
echo "$found benchmark programs ended 0"
