#!/usr/bin/env bash
# Installs the Debian packages the project builds with, when any is missing (always
# refreshing the package lists first). Runs apt-get through sudo for a normal user.
set -euo pipefail

# clang-14 and libclang-rt-14-dev build and run the libFuzzer target (CMake preset fuzz).
# libassimp-dev: model import in ryx-tour; assimp-testmodels: the models of the import
# tests and of the demo tour (tests that need them skip without them). doxygen: the API
# reference (CMake target docs), built by CI with every warning an error. dpkg-dev and
# file: the Debian packages' dependencies, computed by CPack with dpkg-shlibdeps.
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libcli11-dev python3 binutils clang-14 libclang-rt-14-dev
          libassimp-dev libstb-dev assimp-testmodels doxygen dpkg-dev file)
# STEP, IGES and BREP in ryx-tour: Open CASCADE's readers, XCAF document, mesher and
# visualisation library (the surface normals of a triangulation), and TBB, which its
# CMake targets link. Test data: occt-misc (its STEP, IGES and BREP samples),
# freecad-common (the STEP parts and assemblies of its IDF library; 20 MB to fetch) and
# kicad-demos (coloured STEP parts; 3 MB); together about ten seconds to install.
packages+=(libocct-data-exchange-dev libocct-ocaf-dev libocct-modeling-algorithms-dev
           libocct-visualization-dev libtbb-dev occt-misc freecad-common kicad-demos)
# Pictures: OpenGL through EGL (Mesa's llvmpipe without a GPU), a GLFW window (tested
# under Xvfb), PNG, GIF and its palettes.
packages+=(libegl-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev libglfw3-dev libpng-dev
           libgif-dev libimagequant-dev xvfb xauth)
# Video files through FFmpeg's libraries (libavcodec brings libx264, libvpx, SVT-AV1).
packages+=(libavcodec-dev libavformat-dev libswscale-dev libavutil-dev)
# The web player of `export --html` (web/): Node.js and npm bundle it at build time
# (npm ci from web/package-lock.json), Chromium runs its browser tests (headless,
# driven by playwright-core; no browser is downloaded). A machine that has Node.js and
# npm already (another build of them, with its own npm) keeps them: Debian's npm would
# pull Debian's nodejs in over it.
packages+=(chromium)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ "${CI:-}" != "true" ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
