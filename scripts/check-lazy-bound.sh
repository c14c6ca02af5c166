#!/bin/sh
# Checks the programs and libraries given against the libraries bound at their first call
# (platform/lazybind): none may name one of them among those the dynamic loader maps at its start
# (DT_NEEDED), as a target that links such a library itself again would bring it back, and
# everything under it, before the log-on dialog; and none may export one of the forwarders, which
# would then capture the calls other libraries make to the real library (Qt's image plugins call
# libtiff). The same check serves a module's library: the module's entry points are then the
# functions no program may export. CTest runs it after the whole build.
#   scripts/check-lazy-bound.sh READELF NM "SONAME..." "FORWARDER ARCHIVE OR MODULE..." FILE...
set -eu
readelf=$1
nm=$2
lazy=$3
archives=$4
shift 4
if [ -z "$lazy" ] || [ -z "$archives" ] || [ $# -eq 0 ]; then
    echo "usage: $0 READELF NM \"SONAME...\" \"FORWARDER ARCHIVE...\" FILE..." >&2
    exit 2
fi

# The functions the forwarders define (hidden in the archive, still global there).
forwarders=$(for archive in $archives; do "$nm" -g --defined-only "$archive" | awk '$2 == "T" { print $3 }'; done | tr '\n' ' ')
if [ -z "${forwarders% }" ]; then
    echo "no forwarder found in $archives" >&2
    exit 1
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
    for name in $("$nm" -D --defined-only "$file" |
                  awk -v forwarders=" $forwarders " '{ sub(/@.*/, "", $3) } index(forwarders, " " $3 " ") { print $3 }'); do
        echo "$file exports the forwarder $name, which would capture other libraries' calls to the real one" >&2
        failed=1
    done
done
[ "$failed" -eq 0 ] || exit 1
echo "none of the $# files needs any of $lazy at its start or exports a forwarder of them"
