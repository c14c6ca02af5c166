#!/bin/sh
# Builds a small project that copies a module beside a program with the build's own
# tovifax_modules_beside, changes the module, builds again, and checks that the copy beside the
# program is the module as rebuilt (the program itself has nothing to relink): the copy must follow
# the module, not the program's linking.
#   tests/scripts/module-copy-follows.sh CMAKE GENERATOR C_COMPILER SOURCE_DIR WORK_DIR
set -eu
cmake=$1
generator=$2
compiler=$3
source=$4
work=$5

rm -rf "$work"
mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(module_copy C)
include("$source/cmake/ToviFax.cmake")
add_library(module MODULE module.c)
set_target_properties(module PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "\${TOVIFAX_MODULE_DIR}")
add_executable(program program.c)
set_target_properties(program PROPERTIES RUNTIME_OUTPUT_DIRECTORY "\${CMAKE_BINARY_DIR}/bin")
tovifax_modules_beside(program module)
EOF
echo 'int main(void) { return 0; }' >"$work/src/program.c"
echo 'int module_version(void) { return 1; }' >"$work/src/module.c"

"$cmake" -S "$work/src" -B "$work/build" -G "$generator" -DCMAKE_C_COMPILER="$compiler" >"$work/configure.log" ||
    { cat "$work/configure.log" >&2; exit 1; }
"$cmake" --build "$work/build" >"$work/build1.log" || { cat "$work/build1.log" >&2; exit 1; }
module="$work/build/modules/module.so"
copy="$work/build/bin/module.so"
if ! cmp -s "$module" "$copy"; then
    echo "the first build did not copy the module beside the program" >&2
    exit 1
fi

# A changed module, with a time after the first build's outputs whatever the file system's clock
# resolution.
echo 'int module_version(void) { return 2; }' >"$work/src/module.c"
touch -d '+2 seconds' "$work/src/module.c"
"$cmake" --build "$work/build" >"$work/build2.log" || { cat "$work/build2.log" >&2; exit 1; }
if cmp -s "$module" "$copy"; then
    echo "the rebuilt module was copied beside the program again"
    exit 0
fi
echo "the module was rebuilt but the copy beside the program is still the old one" >&2
cat "$work/build2.log" >&2
exit 1
