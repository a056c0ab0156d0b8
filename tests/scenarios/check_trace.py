#!/usr/bin/env python3
"""Runs `ryx-tour run` on a scenario and checks what matters of its trace.

Modes:
  compare     (default) run twice with --frames: the two traces must be identical byte
              for byte; then the trace, kept to what matters, must equal the expected
              file (--update writes that file instead).
  --bad-input POINTER
              the run must exit 2 with one line on stderr naming the scenario and
              POINTER, and write no trace file; `check` must say the same.
  --ends      (large generated scenarios) the run must exit 0, start the tour, end it
              with ReplayDone and finish with as many live host objects as before.
  --max-rss-mb MB
              (with --ends) the run's peak resident memory, as the kernel counts it
              for the finished process, must not exceed MB megabytes.
  --model-tour
              (a scenario touring a model's elements, nothing else happening) every
              element comes in focus once, in order; the camera closes where the
              scenario's viewer camera started (to a millionth of its distance); the
              scene is given back as a tour without highlight leaves it; live host
              objects as before.
  --skip-without-model
              exit 77 (skipped) when the model file that the scenario names is absent
              (a package of test models that is not installed).

What matters of a trace: every call (time, operation, arguments, result, value), every
notification (time, name, position, focus, path), every action, step and scene line, and
of the summary the time, the notification counts, the scene state now and before, whether
it was restored, the live counts and whether the one-hour bound ended the run. Frames, cameras
and redraw counts are left out: they follow from the camera maths, which has tests of
its own.
"""
import argparse
import json
import math
import os
import resource
import struct
import subprocess
import sys

import make_scenario

KEPT = {
    "call": ("ms", "type", "op", "args", "result", "value"),
    "notify": ("ms", "type", "name", "pos", "focus", "path"),
    "action": ("ms", "type", "do", "rep"),
    "step": ("ms", "type", "step", "kind", "element", "path", "view", "viewName"),
    "scene": ("ms", "type", "change", "reps"),
    "summary": ("ms", "type", "notifications", "scene", "sceneBefore", "restored", "live",
                "liveBefore", "cap"),
}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True, timeout=1800)


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def kept(lines):
    out = []
    for line in lines:
        fields = KEPT.get(line["type"])
        if fields is not None:
            out.append({k: line[k] for k in fields if k in line})
    return out


def dumps(line):
    return json.dumps(line, separators=(",", ":"))


def traced_run(tool, scenario, trace, *extra):
    result = run(tool, "run", scenario, "--trace", trace, *extra)
    if result.returncode != 0:
        fail(f"ryx-tour run exited {result.returncode}: {result.stderr.strip()}")
    return trace


def compare(args):
    first = traced_run(args.tool, args.scenario, os.path.join(args.work, "first.jsonl"), "--frames")
    second = traced_run(args.tool, args.scenario, os.path.join(args.work, "second.jsonl"), "--frames")
    with open(first, "rb") as a, open(second, "rb") as b:
        if a.read() != b.read():
            fail(f"two runs gave different traces: {first} and {second}")
    actual = kept(read_lines(first))
    if args.update:
        with open(args.expected, "w", encoding="utf-8") as f:
            f.write("".join(dumps(line) + "\n" for line in actual))
        print(f"wrote {args.expected} ({len(actual)} lines)")
        return
    expected = read_lines(args.expected)
    for i, (e, a) in enumerate(zip(expected, actual)):
        if e != a:
            fail(f"line {i + 1} differs (trace {first})\n  expected: {dumps(e)}\n  actual:   {dumps(a)}")
    if len(expected) != len(actual):
        fail(f"{len(actual)} lines kept from the trace, {len(expected)} expected (trace {first})")
    print(f"ok: {len(actual)} lines as expected, two runs identical")


def bad_input(args):
    trace = os.path.join(args.work, "never-written.jsonl")
    if os.path.exists(trace):
        os.remove(trace)
    for result in (run(args.tool, "run", args.scenario, "--trace", trace),
                   run(args.tool, "check", args.scenario)):
        if result.returncode != 2:
            fail(f"exit {result.returncode}, expected 2; stderr: {result.stderr!r}")
        lines = result.stderr.splitlines()
        prefix = f"{args.scenario}: " + (f"{args.bad_input}: " if args.bad_input else "")
        if len(lines) != 1 or not lines[0].startswith(prefix):
            fail(f"expected one line starting {prefix!r}, got {result.stderr!r}")
        if result.stdout:
            fail(f"nothing belongs on stdout, got {result.stdout[:200]!r}")
    if os.path.exists(trace):
        fail("a trace file was written for bad input")
    print("ok: " + lines[0])


def ends(args):
    lines = read_lines(traced_run(args.tool, args.scenario, os.path.join(args.work, "trace.jsonl")))
    start = next(line for line in lines if line["type"] == "call")
    if start.get("op") != "PlayTour" or start.get("result") != "S_OK":
        fail(f"the tour did not start: {dumps(start)}")
    notes = [line for line in lines if line["type"] == "notify"]
    if not notes or notes[-1]["name"] != "ReplayDone":
        fail("the trace does not end with ReplayDone")
    summary = lines[-1]
    if summary["type"] != "summary" or summary["live"] != summary["liveBefore"]:
        fail(f"live counts differ: {summary.get('live')} after, {summary.get('liveBefore')} before")
    peak = ""
    if args.max_rss_mb is not None:
        # The largest resident set of the children waited for: the one run above.
        mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        if mb > args.max_rss_mb:
            fail(f"the run peaked at {mb:.0f} MB resident, more than {args.max_rss_mb} MB")
        peak = f", peak {mb:.0f} MB resident"
    print(f"ok: {len(summary['scene'])} reps, ended at {notes[-1]['ms']} ms, live counts as before"
          + peak)


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def model_tour(args):
    lines = read_lines(traced_run(args.tool, args.scenario, os.path.join(args.work, "tour.jsonl")))
    start = next(line for line in lines if line["type"] == "call")
    if start.get("op") != "PlayTour" or start.get("result") != "S_OK":
        fail(f"the tour did not start: {dumps(start)}")
    elements, mode = start["args"]["paths"], start["args"]["mode"]
    foci = [line["focus"] for line in lines
            if line["type"] == "notify" and line["name"] == "FocusChanged"]
    expected = list(range(elements)) if mode == 1 else [0] * elements
    if foci != expected:
        fail(f"focus sequence {foci}, expected {expected}")
    notes = [line for line in lines if line["type"] == "notify"]
    if not notes or notes[-1]["name"] != "ReplayDone":
        fail("the trace does not end with ReplayDone")
    summary = lines[-1]
    if summary["live"] != summary["liveBefore"]:
        fail(f"live counts differ: {summary['live']} after, {summary['liveBefore']} before")

    with open(args.scenario, encoding="utf-8") as f:
        scenario = json.load(f)
    camera = scenario["viewer"]["camera"]
    up = camera["up"]
    length = math.sqrt(sum(float32(u) ** 2 for u in up))
    want = {"origin": [float32(v) for v in camera["origin"]],
            "target": [float32(v) for v in camera["target"]],
            "up": [float32(float32(u) / length) for u in up]}
    # The closing move's last frame lands on the start camera up to the rounding of its
    # interpolation: a millionth of the camera's distance (of 1 for the up direction).
    distance = math.dist(want["origin"], want["target"])
    for key, value in want.items():
        got = summary["camera"][key]
        tolerance = 1e-6 * (1 if key == "up" else distance)
        if any(abs(g - v) > tolerance for g, v in zip(got, value)):
            fail(f"the closing camera's {key} is {got}, the start camera's {value}")

    # The same scenario without highlight: the controller then leaves the scene as it is.
    plain = dict(scenario)
    plain["tour"] = dict(scenario["tour"], highlight=False)
    folder = os.path.dirname(os.path.abspath(args.scenario))
    plain["model"] = dict(scenario["model"], file=os.path.join(folder, scenario["model"]["file"]))
    plain_path = os.path.join(args.work, "without-highlight.json")
    with open(plain_path, "w", encoding="utf-8") as f:
        json.dump(plain, f)
    untouched = read_lines(traced_run(args.tool, plain_path, os.path.join(args.work, "plain.jsonl")))
    if len(untouched[-1]["scene"]) != len(summary["scene"]):
        fail(f"{len(summary['scene'])} reps given back, "
             f"{len(untouched[-1]['scene'])} in the run without highlight")
    for before, after in zip(untouched[-1]["scene"], summary["scene"]):
        if before != after:
            fail(f"not given back: {dumps(after)}, untouched {dumps(before)}")
    print(f"ok: {elements} elements in focus in order, the camera back at its start, "
          f"{len(summary['scene'])} reps given back, live counts as before")


def model_is_absent(scenario):
    with open(scenario, encoding="utf-8") as f:
        model = json.load(f).get("model")
    if model is None:
        return False
    path = os.path.join(os.path.dirname(os.path.abspath(scenario)), model["file"])
    return not os.path.exists(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--scenario")
    parser.add_argument("--generate", help="KIND:COUNT, a scenario made by make_scenario.py")
    parser.add_argument("--expected")
    parser.add_argument("--work", required=True)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--bad-input", metavar="POINTER")
    parser.add_argument("--ends", action="store_true")
    parser.add_argument("--max-rss-mb", type=float)
    parser.add_argument("--model-tour", action="store_true")
    parser.add_argument("--skip-without-model", action="store_true")
    args = parser.parse_args()
    if args.skip_without_model and model_is_absent(args.scenario):
        print("skipped: the model file is not installed")
        sys.exit(77)
    os.makedirs(args.work, exist_ok=True)
    if args.generate:
        kind, count = args.generate.split(":")
        args.scenario = os.path.join(args.work, f"{kind}-{count}.json")
        make_scenario.write(kind, int(count), args.scenario)
    if args.bad_input is not None:
        bad_input(args)
    elif args.ends:
        ends(args)
    elif args.model_tour:
        model_tour(args)
    else:
        compare(args)


if __name__ == "__main__":
    main()
