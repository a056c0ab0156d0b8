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
  terminate-run    SIGTERM during `run --realtime --gif --sheet --png`, sent once the
                   trace shows the tour paused: exit 143, one line, the tour ended through
                   the controller, a trace with its summary, a whole GIF, sheet and frames,
                   no temporary file left
  hangup-play      SIGHUP during `play MODEL --realtime`, sent once it has printed the
                   first element: exit 129, "tour ended", the scene restored
  second-signal    two SIGTERMs at once during `run --realtime --gif --png`: the program
                   ends at once, leaving no half-written picture, neither under the name
                   asked for nor under a temporary one
  closed-pipe      the reader of standard output goes away after one line (`| head -1`):
                   `run` with its trace there ends with one line and exit 1, its GIF
                   whole; `list` of a model of thousands of nodes stops the same way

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
    returncode, _, err = signal_when(args.work, [args.tool, "run", scenario, "--realtime",
                                                 "--trace", trace],
                                     signal.SIGINT, *trace_paused(trace))
    if returncode != 130:
        fail(f"exit {returncode}, expected 130; stderr: {err!r}")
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


def signal_when(work, command, signum, what, ready):
    """Runs a tour on the wall clock, its standard output in a file of `work`, and sends it
    `signum` once `ready(printed)` holds of what it has printed so far (waiting for
    `what`; a program that ends before fails the case). Returns its exit status, all it
    printed and its standard error."""
    printed = os.path.join(work, "printed.txt")

    def said():
        with open(printed, encoding="utf-8", errors="replace") as f:
            return f.read()

    with open(printed, "w", encoding="utf-8") as out:
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE, text=True)
    try:
        wait_for(what, lambda: ready(said()) or child.poll() is not None)
        if child.poll() is not None:
            fail(f"the program ended (exit {child.returncode}) before {what}: "
                 f"{child.stderr.read()!r}")
        child.send_signal(signum)
        _, err = child.communicate(timeout=LONGEST_WAIT_SECONDS)
    finally:
        if child.poll() is None:
            child.kill()
    return child.returncode, said(), err


def signal_at_first_focus(work, command, signum):
    """signal_when, once the tour says its first element is in focus."""
    return signal_when(work, command, signum, "the first element in focus",
                       lambda printed: "focus  1/" in printed)


def trace_paused(trace):
    """What signal_when waits for, and how it tells: the Pause line in the trace file."""
    def paused(_printed):
        return os.path.exists(trace) and '"op":"Pause"' in open(trace, encoding="utf-8").read()
    return "the Pause line in the trace", paused


def interrupt_demo(args):
    returncode, out, err = signal_at_first_focus(args.work, [args.tool, "demo", "--realtime"],
                                                 signal.SIGINT)
    if returncode != 130:
        fail(f"exit {returncode}, expected 130; stderr: {err!r}")
    for part in ("tour ended", "Scene restored", "Host objects: as many live as before"):
        if part not in out:
            fail(f"the demo does not say {part!r}:\n{out}")


def gif_frames(path):
    """The number of pictures of a whole GIF file; fails the case on a cut or broken one."""
    data = open(path, "rb").read()

    def broken(why):
        fail(f"{path} is not a whole GIF ({why}; {len(data)} bytes)")

    if data[:6] not in (b"GIF87a", b"GIF89a") or len(data) < 13:
        broken("no header")
    at = 13
    if data[10] & 0x80:
        at += 3 << ((data[10] & 7) + 1)

    def skip_blocks(at):
        while True:
            if at >= len(data):
                broken("cut inside a block")
            size = data[at]
            at += 1 + size
            if size == 0:
                return at

    pictures = 0
    while True:
        if at >= len(data):
            broken("no trailer")
        kind = data[at]
        if kind == 0x3B:
            if at + 1 != len(data):
                broken("bytes after the trailer")
            return pictures
        if kind == 0x21:
            at = skip_blocks(at + 2)
        elif kind == 0x2C:
            if at + 10 > len(data):
                broken("cut image descriptor")
            flags = data[at + 9]
            at += 10
            if flags & 0x80:
                at += 3 << ((flags & 7) + 1)
            at = skip_blocks(at + 1)  # the LZW code size, then the data
            pictures += 1
        else:
            broken(f"unknown block 0x{kind:02x} at {at}")


def expect_whole_png(path):
    data = open(path, "rb").read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n") or not data.endswith(b"IEND\xaeB`\x82"):
        fail(f"{path} is not a whole PNG ({len(data)} bytes)")


def expect_no_temporary_files(*folders):
    for folder in folders:
        if os.path.isdir(folder):
            left = [name for name in os.listdir(folder) if name.endswith(".part")]
            if left:
                fail(f"temporary files left in {folder}: {left}")


def fresh_folder(work, name):
    folder = os.path.join(work, name)
    if os.path.isdir(folder):
        for entry in os.listdir(folder):
            path = os.path.join(folder, entry)
            if os.path.isdir(path):
                for inner in os.listdir(path):
                    os.remove(os.path.join(path, inner))
                os.rmdir(path)
            else:
                os.remove(path)
    os.makedirs(folder, exist_ok=True)
    return folder


def write_obj(path, parts, triangles_each=12):
    """An OBJ model of `parts` objects, each a small box (or a triangle when
    triangles_each is 1) in a row along x."""
    lines = []
    vertex = 0
    for part in range(parts):
        lines.append(f"o part{part}")
        x = 3 * part
        if triangles_each == 1:
            lines += [f"v {x} 0 0", f"v {x + 1} 0 0", f"v {x} 1 0"]
            lines.append(f"f {vertex + 1} {vertex + 2} {vertex + 3}")
            vertex += 3
            continue
        for dx, dy, dz in ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
                           (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)):
            lines.append(f"v {x + dx} {dy} {dz}")
        for a, b, c, d in ((1, 2, 3, 4), (5, 8, 7, 6), (1, 5, 6, 2), (2, 6, 7, 3),
                           (3, 7, 8, 4), (4, 8, 5, 1)):
            lines.append(f"f {vertex + a} {vertex + b} {vertex + c} {vertex + d}")
        vertex += 8
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def terminate_run(args):
    work = fresh_folder(args.work, "terminated")
    scenario = write_scenario(work, "paused", ONE_PATH, [{"at": 0.5, "do": "Pause"}], 600)
    trace = os.path.join(work, "trace.jsonl")
    gif, sheet, frames = (os.path.join(work, name) for name in ("tour.gif", "sheet.png", "frames"))
    returncode, _, err = signal_when(work, [args.tool, "run", scenario, "--realtime",
                                            "--trace", trace, "--gif", gif, "--sheet", sheet,
                                            "--png", frames, "--size", "96x72"],
                                     signal.SIGTERM, *trace_paused(trace))
    if returncode != 143:
        fail(f"exit {returncode}, expected 143; stderr: {err!r}")
    if err.splitlines() != ["ryx-tour: terminated (SIGTERM): the tour was ended"]:
        fail(f"expected one line saying the tour was ended: {err!r}")
    lines = read_trace(trace)
    calls = [line for line in lines if line["type"] == "call"]
    if calls[-1].get("op") != "End" or calls[-1].get("result") != "S_OK":
        fail(f"the tour was not ended through the controller: {calls[-1]}")
    if lines[-1]["type"] != "summary" or lines[-1]["live"] != lines[-1]["liveBefore"]:
        fail(f"no summary, or host objects not given back: {lines[-1]}")
    if gif_frames(gif) < 1:
        fail("the GIF holds no picture")
    expect_whole_png(sheet)
    pictures = sorted(os.listdir(frames))
    if not pictures:
        fail("no frame was written")
    for name in pictures:
        expect_whole_png(os.path.join(frames, name))
    expect_no_temporary_files(work, frames)


def hangup_play(args):
    work = fresh_folder(args.work, "hung-up")
    model = os.path.join(work, "boxes.obj")
    write_obj(model, 3)
    returncode, out, err = signal_at_first_focus(work, [args.tool, "play", model, "--realtime"],
                                                 signal.SIGHUP)
    if returncode != 129:
        fail(f"exit {returncode}, expected 129; stderr: {err!r}")
    if "ryx-tour: hung up (SIGHUP): the tour was ended" not in err:
        fail(f"stderr does not say the tour was ended: {err!r}")
    for part in ("tour ended", "Scene restored", "Host objects: as many live as before"):
        if part not in out:
            fail(f"play does not say {part!r}:\n{out}")


def second_signal(args):
    # Whenever the second signal comes (while the tour is ended, while the pictures are
    # completed, or after), no picture is left half-written.
    for attempt, delay in enumerate((0, 0.05, 0.3)):
        work = fresh_folder(args.work, f"second-{attempt}")
        scenario = write_scenario(work, "long", ONE_PATH, until=600)
        trace = os.path.join(work, "trace.jsonl")
        gif, frames = os.path.join(work, "tour.gif"), os.path.join(work, "frames")
        child = subprocess.Popen([args.tool, "run", scenario, "--realtime", "--trace", trace,
                                  "--gif", gif, "--png", frames, "--size", "320x240"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            wait_for("the first frame", lambda: os.path.isdir(frames) and
                     any(name.endswith(".png") for name in os.listdir(frames)))
            child.send_signal(signal.SIGTERM)
            time.sleep(delay)
            child.send_signal(signal.SIGTERM)
            child.communicate(timeout=LONGEST_WAIT_SECONDS)
        finally:
            if child.poll() is None:
                child.kill()
        if child.returncode not in (-signal.SIGTERM, 143):
            fail(f"exit {child.returncode}: neither killed by the second SIGTERM nor ended by "
                 f"the first")
        if os.path.exists(gif):
            gif_frames(gif)
        for name in os.listdir(frames):
            if name.endswith(".png"):
                expect_whole_png(os.path.join(frames, name))
        expect_no_temporary_files(work, frames)


def read_first_line_then_close(command):
    """Runs command, reads the first line of its standard output and closes the pipe, as
    `| head -1` does; returns the finished child, that line and its standard error."""
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        first = child.stdout.readline()
        child.stdout.close()
        err = child.stderr.read()
        child.wait(timeout=LONGEST_WAIT_SECONDS)
    finally:
        if child.poll() is None:
            child.kill()
    return child, first, err


def closed_pipe(args):
    work = fresh_folder(args.work, "closed-pipe")
    scenario = write_scenario(work, "long", ONE_PATH, until=600)
    gif = os.path.join(work, "tour.gif")
    # The frames keep the trace coming, so the program soon writes into the closed pipe.
    child, first, err = read_first_line_then_close(
        [args.tool, "run", scenario, "--realtime", "--frames", "--gif", gif, "--size", "96x72"])
    if not first.startswith("{"):
        fail(f"the first line is no trace line: {first!r}")
    if child.returncode != 1:
        fail(f"run: exit {child.returncode}, expected 1; stderr: {err!r}")
    said = [line for line in err.splitlines() if not line.startswith("Picture: ")]
    if said != ["ryx-tour: cannot write the trace to standard output: Broken pipe"]:
        fail(f"run: expected one line naming standard output: {err!r}")
    if gif_frames(gif) < 1:
        fail("the GIF holds no picture")
    expect_no_temporary_files(work)
    # More lines than a pipe holds: the listing meets the closed pipe whatever the timing.
    model = os.path.join(work, "many.obj")
    write_obj(model, 4000, triangles_each=1)
    child, _, err = read_first_line_then_close([args.tool, "list", model, "--depth", "1"])
    said = [line for line in err.splitlines() if "up axis" not in line]
    if child.returncode != 1 or said != ["ryx-tour: cannot write to standard output: Broken pipe"]:
        fail(f"list: exit {child.returncode}, expected 1 and one line; stderr: {err!r}")


CASES = {"unknown-command": unknown_command, "help": help_text,
         "unwritable-trace": unwritable_trace, "refused-start": refused_start,
         "bad-timing": bad_timing, "bad-size": bad_size, "until": until, "until-demo": until_demo,
         "parser-refusals": parser_refusals, "interrupt-run": interrupt_run,
         "interrupt-demo": interrupt_demo, "terminate-run": terminate_run,
         "hangup-play": hangup_play, "second-signal": second_signal, "closed-pipe": closed_pipe}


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
