#!/usr/bin/env python3
"""Checks the command-line reference against ryx-tour's own --help texts.

The reference's synopsis (the first code block of docs/cli.md) gives one usage line per
command, continued on indented lines; a word in capitals that the block defines
("TIMING:  ...") stands for the options of its definition. For every command that
`ryx-tour --help` lists, the options of its usage line must be those its `--help`
lists, no more and no fewer; the synopsis names no command ryx-tour does not have.
Every `--option` the reference or the README mentions must be an option of some
command, and every `ryx-tour COMMAND ...` line of their ```sh blocks may only use the
options of COMMAND.
"""
import argparse
import pathlib
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*)")


def help_text(tool, *command):
    done = subprocess.run([tool, *command, "--help"], capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"`ryx-tour {' '.join(command)} --help` exited {done.returncode}")
    return done.stdout


def section(text, title):
    """The lines of the help's section `title` (up to the next unindented line)."""
    lines = text.splitlines()
    out = []
    inside = False
    for line in lines:
        if line.rstrip() == title + ":":
            inside = True
            continue
        if inside:
            if line and not line.startswith(" "):
                break
            out.append(line)
    return out


def commands(tool):
    names = []
    for line in section(help_text(tool), "Subcommands"):
        match = re.match(r"^  (\w[\w-]*)\s", line)
        if match:
            names.append(match.group(1))
    return names


def help_options(tool, command):
    """The options a command's --help lists (the first name of each entry)."""
    options = set()
    for line in section(help_text(tool, command), "Options"):
        match = re.match(r"^  (?:-\w,)?(--[a-z][a-z0-9-]*)", line)
        if match and match.group(1) != "--help":
            options.add(match.group(1))
    return options


def synopsis(doc):
    """{command: set of options} of the reference's first code block, groups expanded."""
    block = re.search(r"^```\w*\n(.*?)^```", doc, re.S | re.M)
    if block is None:
        raise RuntimeError("no code block for the synopsis")
    entries = []  # (key, text): a command's line or a group's definition
    for line in block.group(1).splitlines():
        usage = re.match(r"^ryx-tour (\w[\w-]*)\b(.*)", line)
        group = re.match(r"^([A-Z][A-Z-]+):(.*)", line)
        if usage:
            entries.append([("command", usage.group(1)), usage.group(2)])
        elif group:
            entries.append([("group", group.group(1)), group.group(2)])
        elif line.startswith(" ") and entries:
            entries[-1][1] += " " + line
        elif line.startswith("ryx-tour "):
            entries.append([("top", ""), line])
    groups = {name: text for (kind, name), text in entries if kind == "group"}
    usages = {}
    for (kind, name), text in entries:
        if kind != "command":
            continue
        options = set(OPTION.findall(text))
        for word in re.findall(r"\b[A-Z][A-Z-]+\b", text):
            if word in groups:
                options |= set(OPTION.findall(groups[word]))
        usages[name] = options
    return usages


def sh_lines(text):
    for block in re.finditer(r"^```sh\n(.*?)^```", text, re.S | re.M):
        for line in block.group(1).splitlines():
            match = re.match(r"^ryx-tour (\w[\w-]*)\b(.*)", line.strip())
            if match:
                yield match.group(1), line.strip(), OPTION.findall(match.group(2).split("#")[0])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--doc", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()

    doc = pathlib.Path(args.doc).read_text(encoding="utf-8")
    readme = pathlib.Path(args.readme).read_text(encoding="utf-8")
    failures = []
    names = commands(args.tool)
    if not names:
        failures.append("`ryx-tour --help` lists no command")
    helps = {name: help_options(args.tool, name) for name in names}
    usages = synopsis(doc)
    for name in names:
        if name not in usages:
            failures.append(f"{args.doc}: the synopsis has no line for `{name}`")
            continue
        missing = sorted(helps[name] - usages[name])
        extra = sorted(usages[name] - helps[name])
        if missing:
            failures.append(f"{args.doc}: `{name}` takes {', '.join(missing)}, not in its usage line")
        if extra:
            failures.append(f"{args.doc}: `{name}` has no {', '.join(extra)}, which its usage line names")
    for name in sorted(set(usages) - set(names)):
        failures.append(f"{args.doc}: the synopsis names `{name}`, which ryx-tour does not have")
    every = set().union(*helps.values()) | {"--help", "--version"}
    for path, text in ((args.doc, doc), (args.readme, readme)):
        for option in sorted(set(OPTION.findall(text)) - every):
            failures.append(f"{path}: mentions {option}, which no command takes")
        for name, line, options in sh_lines(text):
            if name not in helps:
                failures.append(f"{path}: `{line}`: ryx-tour has no command `{name}`")
                continue
            for option in options:
                if option not in helps[name] | {"--help"}:
                    failures.append(f"{path}: `{line}`: `{name}` has no {option}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(names)} commands checked against {args.doc} and {args.readme}, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
