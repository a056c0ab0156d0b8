#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the whole test
# suite (CTest). Usage: ./scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --workflow --preset test
