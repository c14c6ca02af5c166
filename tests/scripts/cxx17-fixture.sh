#!/bin/sh
# Runs scripts/check-cxx17.py on one source, given in a compile database written as CMake writes
# one for the normal build (gcc, the project's warnings, C++17), and checks its verdict:
#   tests/scripts/cxx17-fixture.sh CHECKER WORK_FOLDER SOURCE refused|accepted
# refused: the check ends 1 and shows clang's error in the source; accepted: it ends 0.
set -eu
checker=$1 work=$2 source=$3 expected=$4
mkdir -p "$work"
cat >"$work/compile_commands.json" <<JSON
[
{
  "directory": "$work",
  "command": "/usr/bin/c++ -DNDEBUG -O2 -g -fPIC -Wall -Wextra -std=c++17 -o fixture.o -c $source",
  "file": "$source"
}
]
JSON
set +e
output=$(python3 "$checker" -j 1 "$work/compile_commands.json" 2>&1)
code=$?
set -e
printf '%s\n' "$output"
case $expected in
refused)
    [ "$code" -eq 1 ] || { echo "expected the check to end 1, it ended $code" >&2; exit 1; }
    printf '%s\n' "$output" | grep -q "^$source:[0-9]*:[0-9]*: error: " ||
        { echo "expected clang's error in $source" >&2; exit 1; } ;;
accepted)
    [ "$code" -eq 0 ] || { echo "expected the check to end 0, it ended $code" >&2; exit 1; } ;;
*)
    echo "unknown verdict $expected" >&2
    exit 2 ;;
esac
