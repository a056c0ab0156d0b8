#!/usr/bin/env python3
"""ryx-tour's folders go one way: every include of the program's own headers must be
one that the table at the top of the program's CMakeLists.txt allows.

The table (comment lines after the one that names its columns "folder  may include"):

    #   folder     may include                     holds
    #   scenario/  import/                         scenario files read into definitions
    #   (top)      every folder                    the commands and main.cpp

A folder always includes its own headers; "-" allows no other folder, "every folder"
all of them. An include is the program's when its first part names a folder of the
program ("run/Scene.h") or when it names a file at the top ("Commands.h"), which only
the top includes. Other headers (the host's, the library's, the system's) are free. A
header of the file's own folder named without its folder ("Scene.h" in run/) is refused
too: the program names every header from its top.

Usage: check_include_order.py APP_DIR
Exit status: 0 all in order, 1 an include runs against the table (each is printed),
2 the table cannot be read.
"""

import os
import re
import sys

TOP = "(top)"
SOURCE_SUFFIXES = (".h", ".cpp", ".cpp.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
HEADING = re.compile(r"^#\s+folder\s+may include\b")
ROW = re.compile(r"^#\s+(\(top\)|[A-Za-z0-9_-]+/)\s+(.*)$")


def fail(message, status):
    print(f"check_include_order: {message}", file=sys.stderr)
    sys.exit(status)


def read_table(cmake_file):
    """{folder: set of folders it may include, or None for every folder}."""
    try:
        with open(cmake_file, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        fail(f"cannot read {cmake_file}: {e.strerror}", 2)
    start = next((i for i, line in enumerate(lines) if HEADING.match(line)), None)
    if start is None:
        fail(f'{cmake_file}: no table of folders (a comment line "#   folder  may include")', 2)
    table = {}
    for line in lines[start + 1:]:
        row = ROW.match(line)
        if row is None:
            break
        folder, rest = row.group(1).rstrip("/"), row.group(2).split()
        if rest[:2] == ["every", "folder"]:
            table[folder] = None
            continue
        allowed = set()
        for word in rest:
            if word == "-":
                break
            if not word.endswith("/"):
                break
            allowed.add(word.rstrip("/"))
        table[folder] = allowed
    if not table:
        fail(f"{cmake_file}: the table of folders has no rows", 2)
    return table


def sources(app):
    for root, dirs, files in os.walk(app):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), app)


def main():
    if len(sys.argv) != 2:
        fail("usage: check_include_order.py APP_DIR", 2)
    app = sys.argv[1]
    cmake_file = os.path.join(app, "CMakeLists.txt")
    table = read_table(cmake_file)
    for folder, allowed in table.items():
        unknown = sorted((allowed or set()) - set(table))
        if unknown:
            fail(f"{cmake_file}: {folder}/ may include {unknown[0]}/, which has no row", 2)
    folders = {d for d in os.listdir(app) if os.path.isdir(os.path.join(app, d))}

    refused = []
    checked = 0
    for path in sources(app):
        parts = path.split(os.sep)
        folder = parts[0] if len(parts) > 1 else TOP
        if folder not in table:
            refused.append(f"{path}: its folder {folder}/ has no row in the table")
            continue
        allowed = table[folder]
        with open(os.path.join(app, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if match is None:
                    continue
                header = match.group(1)
                where = f'{path}:{number}: "{header}"'
                if "/" in header:
                    target = header.split("/")[0]
                    if target not in folders:
                        continue  # not the program's
                    checked += 1
                    if target not in table:
                        refused.append(f"{where}: folder {target}/ has no row in the table")
                    elif target != folder and allowed is not None and target not in allowed:
                        may = " ".join(sorted(f"{a}/" for a in allowed)) or "no other folder"
                        refused.append(f"{where}: {folder}/ may include {may}")
                elif os.path.isfile(os.path.join(app, header)):
                    checked += 1
                    if folder != TOP:
                        refused.append(f"{where}: only the top includes the top's headers")
                elif folder != TOP and os.path.isfile(os.path.join(app, folder, header)):
                    checked += 1
                    refused.append(f'{where}: name it from the top, "{folder}/{header}"')

    if refused:
        for line in refused:
            print(line)
        print(f"{len(refused)} of {checked} includes of the program run against the order "
              f"written at the top of {cmake_file}")
        return 1
    print(f"include order: {checked} includes of the program, all as the table at the top "
          f"of {cmake_file} allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
