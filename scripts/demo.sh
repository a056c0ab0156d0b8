#!/usr/bin/env bash
# Installs what is missing (Debian packages, through sudo for a normal user), builds
# the optimised preset and plays the demo tour: the engine assembly of the package of
# test models (assimp-testmodels), highlighted, in the orbit tour; the bundled drone
# scenario when that package is not there. The tour is drawn offscreen (Mesa's
# llvmpipe when there is no GPU) to an H.264 video and a contact sheet under out/,
# and exported as a web page that plays it (out/demo.html); their paths are printed
# last. What the set-up and the build print goes to
# out/demo-build.log (its path is printed), so that the tour's own output is what
# shows. RYX_PRESET names another configure preset (CI: ci-release, warnings as errors).
# --cad tours a CAD assembly instead: the gearbox of the import tests (a named, coloured
# STEP assembly with shared parts, written by Open CASCADE to out/gearbox.step),
# highlighted, part by part.
# Usage: ./scripts/demo.sh [--cad] [--realtime [--speed FACTOR]]   (watch it on the wall clock)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${RYX_PRESET:-release}"
cad=0
if [ "${1:-}" = "--cad" ]; then
  cad=1
  shift
fi
targets=(ryx-tour)
if [ $cad -eq 1 ]; then targets+=(make_cad_samples); fi
mkdir -p out
log="$PWD/out/demo-build.log"
echo "Building ryx-tour (preset $preset); the build's output goes to $log"
if ! { ./scripts/install-deps.sh && cmake --preset "$preset" &&
       cmake --build --preset "$preset" --target "${targets[@]}"; } >"$log" 2>&1; then
  echo "The build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit 1
fi
tool=./build/$preset/apps/ryx-tour/ryx-tour
engine=/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb
tour=(demo)
exported=(examples/demo.json)
if [ $cad -eq 1 ]; then
  gearbox="$PWD/out/gearbox.step"
  ./build/$preset/tests/make_cad_samples gearbox "$gearbox"
  echo "The CAD tour: $gearbox"
  tour=(play "$gearbox" --highlight)
  exported=("$gearbox" --highlight)
elif [ -f "$engine" ]; then
  tour=(play "$engine" --highlight)
  exported=("$engine" --highlight)
fi
# The video at the default 640x480 and 15 frames a second, and the sheet (each
# element's framed view) from the same run.
"$tool" "${tour[@]}" "$@" --video "$PWD/out/demo.mp4" --sheet "$PWD/out/demo-sheet.png"
# The same tour as one web page that plays it in any browser, from a file.
"$tool" export "${exported[@]}" --html "$PWD/out/demo.html" >/dev/null
echo "Page: $PWD/out/demo.html"
