#!/bin/sh
# Checks that every path under build/ that README.md names exists in the build folder, so that the
# README never sends a reader to a program or folder the build does not make. `make run` runs it
# after building what it builds, and CTest after the whole build.
#   scripts/check-readme-paths.sh README.md BUILD_FOLDER
set -eu
readme=$1
build=$2

# What the programs and the tests write as they run rather than the build makes: only the folder
# that holds it must exist.
made_at_run_time="build/client/shell/app/Preferences.ini build/screens/"

missing=0
found=0
for path in $(grep -oE '(^|[^[:alnum:]_/.-])build/[[:alnum:]_./-]*' "$readme" | sed -E 's/^[^b]//; s/\.+$//' | sort -u); do
    found=$((found + 1))
    rel=${path#build/}
    file="$build/$rel"
    case " $made_at_run_time " in
    *" $path "*) file=$(dirname "$file") ;;
    esac
    if [ ! -e "$file" ]; then
        echo "README.md names $path, which the build does not make ($file is missing)" >&2
        missing=$((missing + 1))
    fi
done
if [ "$found" -eq 0 ]; then
    echo "README.md names no path under build/: the check reads nothing" >&2
    exit 1
fi
[ "$missing" -eq 0 ] || exit 1
echo "every one of the $found paths under build/ that README.md names exists in $build"
