#!/usr/bin/env python3
"""`ryx-tour view` on an X server that goes away: the program ends the tour through the
controller, prints its account (the scene restored, every host object given back), says
in one line that the display went away, and exits with status 1.

Starts an Xvfb of its own (-displayfd picks a free display), lets the window show a few
frames, kills the server, and waits for the program (at most LONGEST_WAIT_SECONDS).
"""
import argparse
import os
import subprocess
import sys
import time

LONGEST_WAIT_SECONDS = 120

SCENARIO = """{"viewer": {"size": [320, 240]},
  "scene": [{"name": "bag", "kind": "bag", "children": ["a", "b"]}],
  "reps": [
    {"name": "a", "kind": "rep", "model": ["RyxIImmUITreeNode"],
     "sphere": {"center": [-2, 0, 0], "radius": 1}},
    {"name": "b", "kind": "rep", "model": ["RyxIImmUITreeNode"],
     "sphere": {"center": [2, 0, 0], "radius": 1}}],
  "tour": {"paths": [["bag", "a"], ["bag", "b"]], "highlight": true}}"""


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--xvfb", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    scenario = os.path.join(args.work, "display-loss.json")
    with open(scenario, "w", encoding="utf-8") as f:
        f.write(SCENARIO)

    read_end, write_end = os.pipe()
    server = subprocess.Popen([args.xvfb, "-displayfd", str(write_end), "-screen", "0",
                               "640x480x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    viewer = None
    try:
        with os.fdopen(read_end) as told:
            display = told.readline().strip()
        if not display:
            fail("Xvfb gave no display")
        env = dict(os.environ, DISPLAY=":" + display)
        viewer = subprocess.Popen([args.tool, "view", scenario], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        # The window is up once the program has run for a moment; the tour lasts 21 s.
        time.sleep(2)
        if viewer.poll() is not None:
            fail(f"view ended before the server went away: {viewer.communicate()}")
        server.kill()
        server.wait(timeout=LONGEST_WAIT_SECONDS)
        out, err = viewer.communicate(timeout=LONGEST_WAIT_SECONDS)
    finally:
        if server.poll() is None:
            server.kill()
        if viewer is not None and viewer.poll() is None:
            viewer.kill()
    if viewer.returncode != 1:
        fail(f"exit {viewer.returncode}, expected 1; stdout {out!r}, stderr {err!r}")
    for part in ("Scene restored: all", "Host objects: as many live as before the tour."):
        if part not in out:
            fail(f"the account does not say {part!r}: {out!r}")
    if err.splitlines() != ["ryx-tour: the X display went away: the tour was ended"]:
        fail(f"expected one line saying the display went away: {err!r}")
    print("ok: display-loss")


if __name__ == "__main__":
    main()
