#!/usr/bin/env python3
"""Checks that every source of a build is C++17 that clang accepts, not only gcc.

gcc takes some C++20 forms in C++17 mode without a word (a lambda capturing a structured binding)
that clang refuses, so the fuzz build, made with clang, would break on code the normal build and its
tests pass. Each compile command of the build's compile_commands.json is run again with clang, with
the build's own include paths, defines and standard, as a syntax check only (no code generated, so
it costs a fraction of a build), several at once. Warnings are not the point: only errors, and the
C++20 forms clang takes as extensions, fail the check; each failing source is shown with clang's
messages.

  scripts/check-cxx17.py [-j JOBS] [--clang CLANG++] COMPILE_COMMANDS.json

Ends 0 when every source passes, 1 when one does not, 2 when the check cannot run.
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

# Options of the output and of code generation, with the value that follows each.
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD"}
CHECK_OPTIONS = ["-fsyntax-only", "-Werror=c++20-extensions", "-Wno-unknown-warning-option"]


def clang_command(entry, clang_cxx, clang_c):
    """The entry's compile command with clang in place of the compiler, checking syntax only."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source = entry["file"]
    compiler = clang_c if source.endswith(".c") else clang_cxx
    command = [compiler]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in DROPPED_WITH_VALUE:
            skip = True
            continue
        if arg in DROPPED or arg == source:
            continue
        command.append(arg)
    return command + CHECK_OPTIONS + [source]


def check(entry, clang_cxx, clang_c):
    command = clang_command(entry, clang_cxx, clang_c)
    done = subprocess.run(command, cwd=entry["directory"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace")
    return entry["file"], done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description="Checks every source of a build with clang's C++17.")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--clang", default="clang++", help="clang's C++ driver (clang beside it checks C)")
    parser.add_argument("database", help="the build's compile_commands.json")
    options = parser.parse_args()

    clang_cxx = shutil.which(options.clang)
    if clang_cxx is None:
        print(f"{options.clang} is not installed (scripts/install-deps.sh installs clang)", file=sys.stderr)
        return 2
    clang_c = os.path.join(os.path.dirname(clang_cxx), os.path.basename(clang_cxx).replace("clang++", "clang"))
    try:
        with open(options.database, encoding="utf-8") as file:
            entries = json.load(file)
    except (OSError, ValueError) as error:
        print(f"{options.database} cannot be read: {error}", file=sys.stderr)
        return 2
    if not entries:
        print(f"{options.database} names no source", file=sys.stderr)
        return 2
    # A source built into several targets is checked once per distinct command.
    unique = {}
    for entry in entries:
        unique.setdefault((entry["file"], entry.get("command", str(entry.get("arguments")))), entry)

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for source, code, output in pool.map(lambda e: check(e, clang_cxx, clang_c), unique.values()):
            if code != 0:
                failed.append(source)
                sys.stdout.write(output)
    if failed:
        print(f"{len(failed)} of {len(unique)} sources are not C++17 that clang accepts:")
        for source in sorted(failed):
            print(f"  {source}")
        return 1
    print(f"{len(unique)} sources are C++17 that clang accepts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
