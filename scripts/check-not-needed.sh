#!/bin/sh
# Fails when any of the given programs or libraries names the library LIB among the shared objects
# the dynamic loader must load before main (its DT_NEEDED entries). What a program loads later
# (the cipher module with Crypto++) must not creep back into the start this way, neither directly
# nor through a library of this project that the program needs.
#   scripts/check-not-needed.sh LIB FILE...      (LIB: the start of the file name, e.g. libcrypto++)
set -eu
lib=$1
shift
failed=0
for file in "$@"; do
    if ! needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); then
        echo "$file cannot be read" >&2
        exit 1
    fi
    if [ -z "$needed" ]; then
        echo "$file needs no shared object at all: the check reads nothing" >&2
        exit 1
    fi
    for name in $needed; do
        case $name in
        "$lib"*)
            echo "$file needs $name at its start" >&2
            failed=1
            ;;
        esac
    done
done
if [ "$failed" -eq 0 ]; then
    echo "none of $# files needs $lib at its start"
fi
exit "$failed"
