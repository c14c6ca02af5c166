#!/bin/sh
# Checks that no program takes a second copy of a static library that libLinkwork.so holds whole:
# a program that loads the library must not define, by its own copy, a symbol of one of those
# libraries that the library defines too. Two copies of a global (the window-message table, a
# meta-object, a registered handler) in one process split process-wide state in two, and
# AddressSanitizer stops the program as an ODR violation. Only strong definitions count: inline
# functions, templates and vtables are emitted weakly wherever they are used, and the loader keeps
# one of them. Programs that do not load libLinkwork.so are passed over. CTest runs it after the
# whole build.
#   scripts/check-one-copy.sh READELF NM LIBLINKWORK "ABSORBED ARCHIVE..." PROGRAM...
set -eu
readelf=$1
nm=$2
library=$3
archives=$4
shift 4
if [ -z "$archives" ] || [ $# -eq 0 ]; then
    echo "usage: $0 READELF NM LIBLINKWORK \"ABSORBED ARCHIVE...\" PROGRAM..." >&2
    exit 2
fi
soname=$("$readelf" -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
if [ -z "$soname" ]; then
    echo "$library: no SONAME could be read" >&2
    exit 1
fi

strong() {
    awk 'NF == 3 && $2 ~ /^[TDBRG]$/ { print $3 }' | sort -u
}

absorbed=$(mktemp)
exported=$(mktemp)
own=$(mktemp)
trap 'rm -f "$absorbed" "$exported" "$own"' EXIT
for archive in $archives; do "$nm" -g --defined-only "$archive"; done | strong > "$absorbed"
"$nm" -D --defined-only "$library" | strong | comm -12 "$absorbed" - > "$exported"
if [ ! -s "$exported" ]; then
    echo "$library exports no definition of $archives" >&2
    exit 1
fi

failed=0
checked=0
for program in "$@"; do
    if [ ! -f "$program" ]; then
        echo "$program: not built" >&2
        failed=1
        continue
    fi
    "$readelf" -d "$program" | grep -q "(NEEDED).*\[$soname\]" || continue
    checked=$((checked + 1))
    "$nm" --defined-only "$program" | strong > "$own"
    twice=$(comm -12 "$exported" "$own")
    if [ -n "$twice" ]; then
        echo "$program defines again what $soname holds (link the static library only through Linkwork):" >&2
        echo "$twice" | c++filt | sed 's/^/  /' >&2
        failed=1
    fi
done
if [ "$checked" -eq 0 ]; then
    echo "none of the programs given loads $soname" >&2
    exit 1
fi
exit $failed
