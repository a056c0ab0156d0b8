#!/usr/bin/env python3
"""Runs the ryx-tour program as a user does and checks its exit status and what it says.

One case per run (--case NAME); the cases:
  unknown-command  an unknown command is named in the one line of the error, exit 2
  help             --help lists the exit statuses and names the reference documents;
                   the help of the program and of every command fits 80 columns
  unwritable-trace a trace that cannot be written: exit 2, one line, before anything plays
  refused-start    a tour the controller refuses (no paths): exit 1 with a message, in
                   virtual time as on the wall clock, both runs ending at the start
  bad-timing       --speed that is not a positive finite number, or without --realtime,
                   and --until out of range: exit 2, one line each
  bad-size         `view --size` that is not two whole numbers around an x (trailing
                   junk, a sign, a space): exit 2, one line, before any window opens
  until            --until ends the run at that tour time, in place of the scenario's
  until-demo       --until on `demo` ends the tour through the controller: the account
                   says so, everything is given back, exit 0
  parser-refusals  what the command-line parser refuses (a missing file, an option
                   without its value or with one that is not a number, an unknown
                   option, an argument too many): one line after "ryx-tour: ", exit 2,
                   an unknown option with the nearest one the command has
  interrupt-run    Ctrl-C (SIGINT) during `run --realtime`, sent once the trace shows the
                   tour paused: the tour is ended through the controller, the scene given
                   back, the summary written, exit 130
  interrupt-demo   the same for `demo --realtime`, sent once it has printed the first
                   element: "tour ended", the scene restored, exit 130

No case measures time: the interrupts wait for what the program writes.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import time

# A stuck program fails the case rather than hanging it.
LONGEST_WAIT_SECONDS = 120


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True,
                          timeout=LONGEST_WAIT_SECONDS)


def expect_one_line(result, status, *parts):
    if result.returncode != status:
        fail(f"exit {result.returncode}, expected {status}; stderr: {result.stderr!r}")
    lines = result.stderr.splitlines()
    if len(lines) != 1 or not all(part in lines[0] for part in parts):
        fail(f"expected one line on stderr with {parts}, got {result.stderr!r}")


def read_trace(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def write_scenario(work, name, tour, actions=(), until=None):
    scenario = {"scene": [{"name": "bag", "kind": "plmbag", "model": ["RyxIPLMProducts"],
                           "styles": {"0": 3},
                           "material": {"color": [0.8, 0.2, 0.2], "mode": 2},
                           "children": [{"name": "part", "kind": "rep", "model": [],
                                         "sphere": {"center": [0, 0, 0], "radius": 1}}]}],
                "tour": tour, "actions": list(actions)}
    if until is not None:
        scenario["until"] = until
    path = os.path.join(work, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scenario, f)
    return path


ONE_PATH = {"paths": [["bag", "part"]], "highlight": True, "mode": 1}


def unknown_command(args):
    expect_one_line(run(args.tool, "tuor", "x.json"), 2, '"tuor"', "ryx-tour --help")


def help_text(args):
    result = run(args.tool, "--help")
    if result.returncode != 0:
        fail(f"--help exited {result.returncode}")
    for part in ("0 success", "1 failure", "2 bad input", "130 interrupted", "docs/scenario.md",
                 "docs/trace.md"):
        if part not in result.stdout:
            fail(f"--help does not say {part!r}:\n{result.stdout}")
    for command in ("", "demo", "run", "view", "check", "new", "list", "play"):
        text = run(args.tool, *command.split(), "--help").stdout
        for line in text.splitlines():
            # The usage line carries the program's path, which is the caller's.
            if len(line) >= 80 and not line.startswith("Usage:"):
                fail(f"ryx-tour {command} --help: a line of {len(line)} columns:\n{line}")


def unwritable_trace(args):
    scenario = write_scenario(args.work, "unwritable", ONE_PATH)
    trace = os.path.join(args.work, "no-such-folder", "trace.jsonl")
    result = run(args.tool, "run", scenario, "--trace", trace)
    expect_one_line(result, 2, "cannot write the trace to " + trace)
    if result.stdout:
        fail(f"nothing plays, yet stdout has {result.stdout[:200]!r}")


def refused_start(args):
    scenario = write_scenario(args.work, "no-paths", {"paths": []})
    ends = []
    for clock in ([], ["--realtime"]):
        trace = os.path.join(args.work, f"no-paths{len(clock)}.jsonl")
        expect_one_line(run(args.tool, "run", scenario, "--trace", trace, *clock), 1,
                        "refused to start the tour")
        lines = read_trace(trace)
        if lines[0].get("result") != "E_FAIL" or lines[-1]["type"] != "summary":
            fail(f"expected the refused start and the summary: {lines}")
        ends.append(lines[-1]["ms"])
    if ends[0] != 0 or not 0 <= ends[1] < 1000:
        fail(f"the runs end at {ends} ms, both at the start expected")


def bad_timing(args):
    scenario = write_scenario(args.work, "timing", ONE_PATH)
    for extra, says in ((["--realtime", "--speed", "0"], "--speed 0"),
                        (["--realtime", "--speed", "-3"], "--speed -3"),
                        (["--realtime", "--speed", "inf"], "--speed inf"),
                        (["--speed", "2"], "needs --realtime"),
                        (["--until", "-1"], "--until -1"),
                        (["--until", "4000"], "--until 4000")):
        for command in (["run", scenario], ["demo"]):
            result = run(args.tool, *command, *extra)
            expect_one_line(result, 2, says)
            if result.stdout:
                fail(f"{command[0]} {extra} played: {result.stdout[:200]!r}")


def bad_size(args):
    scenario = write_scenario(args.work, "size", ONE_PATH)
    for size in ("640x480junk", "640x480x2", "-5x3", " 64x48", "64x", "x48"):
        result = run(args.tool, "view", scenario, "--size", size)
        expect_one_line(result, 2, f'the window size "{size}" is not WIDTHxHEIGHT')


def until(args):
    scenario = write_scenario(args.work, "until", ONE_PATH, until=30)
    trace = os.path.join(args.work, "until.jsonl")
    result = run(args.tool, "run", scenario, "--trace", trace, "--until", "2.5")
    if result.returncode != 0:
        fail(f"exit {result.returncode}: {result.stderr!r}")
    if read_trace(trace)[-1]["ms"] != 2500:
        fail(f"the run ended at {read_trace(trace)[-1]['ms']} ms, 2500 expected")


def until_demo(args):
    result = run(args.tool, "demo", "--until", "5")
    if result.returncode != 0:
        fail(f"exit {result.returncode}: {result.stdout!r} {result.stderr!r}")
    for part in ("5.0 s  tour ended", "(--until ended the tour)", "Scene restored: all",
                 "Host objects: as many live as before the tour."):
        if part not in result.stdout:
            fail(f"the demo does not say {part!r}:\n{result.stdout}")


def parser_refusals(args):
    scenario = write_scenario(args.work, "parser", ONE_PATH)
    for command, says in ((["run"], ["run: SCENARIO is required", "ryx-tour run --help"]),
                          (["play"], ["play: MODEL is required"]),
                          (["run", scenario, "--until", "abc"], ['--until "abc" is not a number']),
                          (["run", scenario, "--trace"], ["--trace"]),
                          (["run", scenario, "--realtme"],
                           ['unknown option "--realtme": did you mean --realtime?']),
                          (["play", "m.glb", "--hilight"],
                           ['unknown option "--hilight": did you mean --highlight?']),
                          (["play", "m.glb", "--zzzzzzzz"], ['unknown option "--zzzzzzzz"']),
                          (["check", scenario, "--frames"], ['unknown option "--frames"']),
                          (["run", scenario, "extra"], ['unexpected argument "extra"']),
                          (["list", "m.glb", "--up", "w"], ['unknown up axis "w"']),
                          ([], ["a command is required"]),
                          (["--hlep"], ['unknown option "--hlep": did you mean --help?']),
                          (["--bogus", "run", scenario], ['unknown option "--bogus"'])):
        result = run(args.tool, *command)
        expect_one_line(result, 2, *says)
        if not result.stderr.startswith("ryx-tour: "):
            fail(f"{command}: the line does not start with the program's name: {result.stderr!r}")
        if "did you mean" in result.stderr and "--zzzzzzzz" in command:
            fail(f"nothing is near --zzzzzzzz, yet: {result.stderr!r}")


def wait_for(what, check):
    deadline = time.monotonic() + LONGEST_WAIT_SECONDS
    while not check():
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what)
        time.sleep(0.02)


def interrupt_run(args):
    # Paused for good at 0.1 s: the program waits for the interrupt, however slow it runs.
    scenario = write_scenario(args.work, "paused", ONE_PATH, [{"at": 0.1, "do": "Pause"}], 600)
    trace = os.path.join(args.work, "interrupted.jsonl")
    if os.path.exists(trace):
        os.remove(trace)
    child = subprocess.Popen([args.tool, "run", scenario, "--realtime", "--trace", trace],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def paused():
        return os.path.exists(trace) and '"op":"Pause"' in open(trace, encoding="utf-8").read()

    try:
        wait_for("the Pause line in the trace", paused)
        child.send_signal(signal.SIGINT)
        _, err = child.communicate(timeout=LONGEST_WAIT_SECONDS)
    finally:
        if child.poll() is None:
            child.kill()
    if child.returncode != 130:
        fail(f"exit {child.returncode}, expected 130; stderr: {err!r}")
    lines = read_trace(trace)
    calls = [line for line in lines if line["type"] == "call"]
    if calls[-1].get("op") != "End" or calls[-1].get("result") != "S_OK":
        fail(f"the tour was not ended through the controller: {calls[-1]}")
    summary = lines[-1]
    if summary["type"] != "summary" or summary["live"] != summary["liveBefore"]:
        fail(f"no summary, or host objects not given back: {summary}")
    # The scene as a tour that ends by itself gives it back.
    ended = write_scenario(args.work, "ended", ONE_PATH, [{"at": 0.1, "do": "End"}])
    reference = os.path.join(args.work, "ended.jsonl")
    run(args.tool, "run", ended, "--trace", reference)
    if summary["scene"] != read_trace(reference)[-1]["scene"]:
        fail(f"the scene was not given back: {summary['scene']}")


def interrupt_demo(args):
    child = subprocess.Popen([args.tool, "demo", "--realtime"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    said = []
    try:
        for line in child.stdout:
            said.append(line)
            if "focus  1/" in line:
                break
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=LONGEST_WAIT_SECONDS)
    finally:
        if child.poll() is None:
            child.kill()
    out = "".join(said) + out
    if child.returncode != 130:
        fail(f"exit {child.returncode}, expected 130; stderr: {err!r}")
    for part in ("tour ended", "Scene restored", "Host objects: as many live as before"):
        if part not in out:
            fail(f"the demo does not say {part!r}:\n{out}")


CASES = {"unknown-command": unknown_command, "help": help_text,
         "unwritable-trace": unwritable_trace, "refused-start": refused_start,
         "bad-timing": bad_timing, "bad-size": bad_size, "until": until, "until-demo": until_demo,
         "parser-refusals": parser_refusals, "interrupt-run": interrupt_run,
         "interrupt-demo": interrupt_demo}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    CASES[args.case](args)
    print("ok: " + args.case)


if __name__ == "__main__":
    main()
