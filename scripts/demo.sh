#!/usr/bin/env bash
# Installs what is missing (Debian packages, through sudo for a normal user), builds
# the optimised preset and plays the bundled demo tour.
# Usage: ./scripts/demo.sh [--realtime]   (--realtime: watch it at wall-clock speed)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target ryx-tour
exec ./build/release/apps/ryx-tour/ryx-tour demo "$@"
