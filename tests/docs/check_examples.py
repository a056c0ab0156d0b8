#!/usr/bin/env python3
"""Runs every example scenario of a Markdown reference through ryx-tour.

Each ```json block of the document is a whole scenario file: `ryx-tour check` must
accept it and `ryx-tour run` must play it (exit 0). A ```obj block is a model file
the examples read; it is saved under the name the text gives it just before the
block ("saved as `NAME`"), in the folder the scenarios are written to.
"""
import argparse
import pathlib
import re
import subprocess
import sys


def blocks(text):
    """(language, body, text before the block) for every fenced block."""
    pattern = re.compile(r"^```(\w*)\n(.*?)^```\s*$", re.S | re.M)
    for match in pattern.finditer(text):
        yield match.group(1), match.group(2), text[: match.start()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--doc", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    text = pathlib.Path(args.doc).read_text(encoding="utf-8")
    failures = 0
    examples = 0
    for language, body, before in blocks(text):
        if language == "obj":
            names = re.findall(r"saved as `([^`]+)`", before)
            if not names:
                print("an obj block without a 'saved as `NAME`' before it", file=sys.stderr)
                return 1
            (work / names[-1]).write_text(body, encoding="utf-8")
            continue
        if language != "json":
            continue
        examples += 1
        line = before.count("\n") + 1
        scenario = work / f"example-{examples}.json"
        scenario.write_text(body, encoding="utf-8")
        for command in (["check", str(scenario)], ["run", str(scenario), "--trace",
                                                   str(work / f"example-{examples}.jsonl")]):
            done = subprocess.run([args.tool, *command], capture_output=True, text=True)
            if done.returncode != 0:
                failures += 1
                print(f"{args.doc}:{line}: `ryx-tour {command[0]}` exited "
                      f"{done.returncode}: {done.stderr.strip()}", file=sys.stderr)
    if examples == 0:
        print(f"{args.doc}: no json example found", file=sys.stderr)
        return 1
    print(f"{examples} examples, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
