#!/bin/sh
# Checks that no program or library given names one of the libraries bound at their first call
# (platform/lazybind) among those the dynamic loader maps at its start (DT_NEEDED): a target that
# links such a library itself again brings it back, and everything under it, before the log-on
# dialog. CTest runs it after the whole build.
#   scripts/check-lazy-needed.sh READELF "SONAME..." FILE...
set -eu
readelf=$1
lazy=$2
shift 2
if [ -z "$lazy" ] || [ $# -eq 0 ]; then
    echo "usage: $0 READELF \"SONAME...\" FILE..." >&2
    exit 2
fi

failed=0
for file in "$@"; do
    needed=$("$readelf" -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
    if [ -z "$needed" ]; then
        echo "$file: no NEEDED entry could be read" >&2
        failed=1
        continue
    fi
    for name in $needed; do
        case " $lazy " in
        *" $name "*)
            echo "$file needs $name at its start, which is to be bound at its first call (platform/lazybind)" >&2
            failed=1
            ;;
        esac
    done
done
[ "$failed" -eq 0 ] || exit 1
echo "none of the $# files needs any of $lazy at its start"
