#!/bin/sh
# Runs scripts/check-cxx17.py on one source, or on several compiled with one command (as the
# sources of one target are), given in a compile database written as CMake writes one for the
# normal build (gcc, the project's warnings, C++17), and checks the verdict on the first:
#   tests/scripts/cxx17-fixture.sh CHECKER WORK_FOLDER refused|accepted SOURCE [OTHER_SOURCE...]
# refused: the check ends 1, shows clang's error in SOURCE and names no other source as refused;
# accepted: it ends 0 (the other sources being accepted ones too).
set -eu
checker=$1 work=$2 expected=$3 source=$4
shift 3
mkdir -p "$work"
{
    echo "["
    separator=""
    for file in "$@"; do
        printf '%s{\n  "directory": "%s",\n' "$separator" "$work"
        printf '  "command": "/usr/bin/c++ -DNDEBUG -O2 -g -fPIC -Wall -Wextra -std=c++17 -o %s.o -c %s",\n' \
            "$(basename "$file")" "$file"
        printf '  "file": "%s"\n}\n' "$file"
        separator=","
    done
    echo "]"
} >"$work/compile_commands.json"
set +e
output=$(python3 "$checker" -j 1 "$work/compile_commands.json" 2>&1)
code=$?
set -e
printf '%s\n' "$output"
case $expected in
refused)
    [ "$code" -eq 1 ] || { echo "expected the check to end 1, it ended $code" >&2; exit 1; }
    printf '%s\n' "$output" | grep -q "^$source:[0-9]*:[0-9]*: error: " ||
        { echo "expected clang's error in $source" >&2; exit 1; }
    printf '%s\n' "$output" | grep -q "^1 of [0-9]* sources are not" ||
        { echo "expected $source alone to be refused" >&2; exit 1; } ;;
accepted)
    [ "$code" -eq 0 ] || { echo "expected the check to end 0, it ended $code" >&2; exit 1; } ;;
*)
    echo "unknown verdict $expected" >&2
    exit 2 ;;
esac
