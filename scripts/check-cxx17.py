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
library) a source includes. Sources whose commands differ only in what cannot change a system header
(their own include folders, macros naming a path or a string, the export macro of a library, the
debug information) read the system headers the same way, so they are checked as one group: the
<...> headers that a good part of the group includes unconditionally ahead of any macro it defines,
itself or through the project's own headers, are read once into a precompiled header, which each
source of the group is then checked after, with its own command. A source that fails so (a header it includes later with a macro of its own set, a name
of its own that a header it does not include declares) is checked again on its own, and reported as
clang sees it alone.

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


INCLUDE = re.compile(r'#\s*include\s*([<"])([^>"]+)[>"]')


def include_folders(command, directory):
    """The folders the command's -I options name, in order."""
    folders = []
    for at, arg in enumerate(command):
        if arg == "-I" and at + 1 < len(command):
            folders.append(command[at + 1])
        elif arg.startswith("-I") and len(arg) > 2:
            folders.append(arg[2:])
    return [os.path.join(directory, folder) for folder in folders]


def system_headers(source, folders=(), seen=None):
    """The <...> headers a source includes outside any conditional and ahead of any macro it defines
    (which could change what they declare), in order, with those that the project's own headers it
    includes so (found beside it or in folders) include so in their turn; none when it cannot be
    read."""
    seen = set() if seen is None else seen
    seen.add(source)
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
            if not match:
                continue
            if match.group(1) == "<":
                headers.append(match.group(2))
                continue
            for folder in [os.path.dirname(source), *folders]:
                header = os.path.normpath(os.path.join(folder, match.group(2)))
                if os.path.isfile(header):
                    if header not in seen:
                        headers += system_headers(header, folders, seen)
                    break
    return headers


# Macros that no system header reads: a path or a string the program is given, a library's export
# macro. Two commands that differ only in these, their own include folders and their debug
# information read the system headers alike.
def unread_by_headers(arg):
    """Whether a -D option defines a macro that no system header reads."""
    return arg.startswith("-D") and ('="' in arg or arg.split("=")[0].endswith("_EXPORTS"))


def group_key(command):
    """What of a clang command decides how it reads the system headers."""
    key = []
    skip = False
    for arg in command:
        if skip:
            skip = False
            continue
        if arg == "-I":
            skip = True
            continue
        if arg.startswith("-I") or arg.startswith("-g"):
            continue
        if unread_by_headers(arg):
            continue
        key.append(arg)
    return tuple(key)


def shared_headers(lists):
    """The headers a good part of the sources include (a quarter of them, two at least), in the order
    they are first met: a header few include (one that defines macros Qt's headers cannot live with,
    say) stays with those that include it."""
    counts = {}
    for headers in lists:
        for header in dict.fromkeys(headers):
            counts[header] = counts.get(header, 0) + 1
    least = max(2, len(lists) // 4)
    return [header for header, count in counts.items() if count >= least]


def precompile(entries, clang_cxx, clang_c, scratch):
    """The precompiled header of a group of several C++ sources (its path), made of the headers the
    sources share; None when there is none or clang could not make it."""
    if len(entries) < 2 or not all(entry["file"].endswith((".cpp", ".cc", ".cxx")) for entry in entries):
        return None
    # Without the macros the sources differ in, which each source then defines as it stands (clang
    # takes a macro the header was made without, not one defined otherwise).
    command = [arg for arg in clang_command(entries[0], clang_cxx, clang_c)[:-1]
               if arg != "-fsyntax-only" and not unread_by_headers(arg)]
    headers = shared_headers([system_headers(entry["file"], include_folders(clang_command(entry, clang_cxx, clang_c),
                                                                            entry["directory"]))
                              for entry in entries])
    if not headers:
        return None
    prefix = tempfile.NamedTemporaryFile("w", suffix=".h", dir=scratch, delete=False)
    with prefix:
        prefix.writelines(f"#include <{header}>\n" for header in headers)
    pch = prefix.name + ".pch"
    code, _ = run(command + ["-x", "c++-header", prefix.name, "-o", pch], entries[0]["directory"])
    return pch if code == 0 else None


def check(entry, pch, clang_cxx, clang_c):
    """Checks one source, after its group's precompiled header when there is one, else (or when
    it fails so) alone; (source, exit code, clang's messages)."""
    command = clang_command(entry, clang_cxx, clang_c)
    code = 1
    if pch:
        code, output = run(command[:-1] + ["-include-pch", pch, command[-1]], entry["directory"])
    if code != 0:
        code, output = run(command, entry["directory"])
    return entry["file"], code, output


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

    # The groups that read the system headers alike, each with its precompiled header, made side
    # by side; then every source, the groups' largest first.
    groups = {}
    for entry in unique.values():
        key = (entry["directory"], group_key(clang_command(entry, clang_cxx, clang_c)[:-1]))
        groups.setdefault(key, []).append(entry)
    groups = sorted(groups.values(), key=len, reverse=True)

    failed = []
    with tempfile.TemporaryDirectory(prefix="check-cxx17-") as scratch, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        headers = list(pool.map(lambda group: precompile(group, clang_cxx, clang_c, scratch), groups))
        work = [(entry, pch) for group, pch in zip(groups, headers) for entry in group]
        for source, code, output in pool.map(lambda item: check(item[0], item[1], clang_cxx, clang_c), work):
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
