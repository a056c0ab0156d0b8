#!/usr/bin/env bash
# Installs what is missing (Debian packages, through sudo for a normal user), builds
# the optimised preset and plays the demo tour: the engine assembly of the package of
# test models (assimp-testmodels), highlighted, in the orbit tour; the bundled drone
# scenario when that package is not there.
# Usage: ./scripts/demo.sh [--realtime]   (--realtime: watch it at wall-clock speed)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target ryx-tour
engine=/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb
if [ -f "$engine" ]; then
  exec ./build/release/apps/ryx-tour/ryx-tour play "$engine" --highlight "$@"
fi
exec ./build/release/apps/ryx-tour/ryx-tour demo "$@"
