#!/bin/sh
# Checks that every path under build/ that the README and the notes under docs/ name exists in the
# build folder, so that they never send a reader to a program or folder the build does not make.
# `make run` runs it after building what it builds, and CTest after the whole build.
#   scripts/check-readme-paths.sh FILE... BUILD_FOLDER
set -eu
if [ "$#" -lt 2 ]; then
    echo "usage: $0 FILE... BUILD_FOLDER" >&2
    exit 2
fi
# The last argument is the build folder; the ones before it are the files to read.
for build; do :; done

# What the programs and the tests write as they run rather than the build makes: only the folder
# that holds it must exist.
made_at_run_time="build/client/shell/app/Preferences.ini build/screens/"

missing=0
found=0
files=0
while [ "$#" -gt 1 ]; do
    doc=$1
    shift
    if [ ! -r "$doc" ]; then
        echo "$doc cannot be read" >&2
        missing=$((missing + 1))
        continue
    fi
    files=$((files + 1))
    for path in $(grep -oE '(^|[^[:alnum:]_/.-])build/[[:alnum:]_./-]*' "$doc" | sed -E 's/^[^b]//; s/\.+$//' | sort -u); do
        found=$((found + 1))
        rel=${path#build/}
        file="$build/$rel"
        case " $made_at_run_time " in
        *" $path "*) file=$(dirname "$file") ;;
        esac
        if [ ! -e "$file" ]; then
            echo "$doc names $path, which the build does not make ($file is missing)" >&2
            missing=$((missing + 1))
        fi
    done
done
[ "$missing" -eq 0 ] || exit 1
if [ "$found" -eq 0 ]; then
    echo "the files given name no path under build/: the check reads nothing" >&2
    exit 1
fi
echo "every one of the $found paths under build/ named in the $files files exists in $build"
