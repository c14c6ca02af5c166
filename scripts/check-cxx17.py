#!/usr/bin/env python3
"""Checks that every source of a build is C++17 that clang accepts, not only gcc.

gcc takes some C++20 forms in C++17 mode without a word (a lambda capturing a structured binding)
that clang refuses, so the fuzz build, made with clang, would break on code the normal build and its
tests pass. Each compile command of the build's compile_commands.json is run again with clang, with
the build's own include paths, defines and standard, as a syntax check only (no code generated, so
it costs a fraction of a build), several at once. Warnings are not the point: only errors, and the
C++20 forms clang takes as extensions, fail the check; each failing source is shown with clang's
messages.

Nearly all of a syntax check's time goes into the system headers (Qt, googletest, the standard
library) a source includes. The sources of one target share their command, and mostly their system
headers: the <...> headers that each of them includes unconditionally, ahead of any macro it
defines, are read once for the target into a precompiled header, which each of its sources is then
checked after. The declarations are the ones the sources include anyway, read once. A source that
fails so is checked again on its own, and reported as clang sees it alone.

  scripts/check-cxx17.py [-j JOBS] [--clang CLANG++] COMPILE_COMMANDS.json

JOBS is by default the number of processors the check may run on.

Ends 0 when every source passes, 1 when one does not, 2 when the check cannot run.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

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


def run(command, directory):
    done = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          errors="replace")
    return done.returncode, done.stdout


INCLUDE = re.compile(r"#\s*include\s*<([^>]+)>")


def system_headers(source):
    """The <...> headers a source includes outside any conditional and ahead of any macro it defines
    (which could change what they declare), in order; none when it cannot be read."""
    try:
        with open(source, encoding="utf-8", errors="replace") as file:
            lines = file.read().splitlines()
    except OSError:
        return []
    headers = []
    depth = 0
    for line in lines:
        directive = line.strip()
        if not directive.startswith("#"):
            continue
        word = directive[1:].strip()
        if word.startswith("if"):
            depth += 1
        elif word.startswith("endif"):
            depth -= 1
        elif depth == 0 and word.startswith(("define", "undef")):
            break
        elif depth == 0:
            match = INCLUDE.match(directive)
            if match:
                headers.append(match.group(1))
    return headers


def check_target(entries, clang_cxx, clang_c, scratch):
    """Checks the sources of one command, those that include system headers after the headers
    common to them, precompiled, when they are several; yields (source, exit code, clang's
    messages) for each. A source that includes no system header itself (the code moc generates,
    which includes the class's own header) is checked without."""
    lists = {}
    if all(entry["file"].endswith((".cpp", ".cc", ".cxx")) for entry in entries):
        lists = {entry["file"]: system_headers(entry["file"]) for entry in entries}
        lists = {source: headers for source, headers in lists.items() if headers}
    headers = []
    if len(lists) > 1:
        first, *others = lists.values()
        headers = [header for header in first if all(header in other for other in others)]
    pch = None
    if headers:
        prefix = tempfile.NamedTemporaryFile("w", suffix=".h", dir=scratch, delete=False)
        with prefix:
            prefix.writelines(f"#include <{header}>\n" for header in headers)
        pch = prefix.name + ".pch"
        command = clang_command(entries[0], clang_cxx, clang_c)[:-1]
        command.remove("-fsyntax-only")
        code, _ = run(command + ["-x", "c++-header", prefix.name, "-o", pch], entries[0]["directory"])
        if code != 0:
            pch = None
    try:
        for entry in entries:
            command = clang_command(entry, clang_cxx, clang_c)
            code = 1
            if pch and entry["file"] in lists:
                code, output = run(command[:-1] + ["-include-pch", pch, command[-1]], entry["directory"])
            if code != 0:
                code, output = run(command, entry["directory"])
            yield entry["file"], code, output
    finally:
        if pch and os.path.exists(pch):
            os.remove(pch)


def main():
    parser = argparse.ArgumentParser(description="Checks every source of a build with clang's C++17.")
    parser.add_argument("-j", "--jobs", type=int, default=len(os.sched_getaffinity(0)))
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

    # The sources of one command, the largest groups first, so that the last to finish are single
    # sources.
    targets = {}
    for entry in unique.values():
        key = (entry["directory"], tuple(clang_command(entry, clang_cxx, clang_c)[:-1]))
        targets.setdefault(key, []).append(entry)
    targets = sorted(targets.values(), key=len, reverse=True)

    failed = []
    with tempfile.TemporaryDirectory(prefix="check-cxx17-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for results in pool.map(lambda target: list(check_target(target, clang_cxx, clang_c, scratch)), targets):
            for source, code, output in results:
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
