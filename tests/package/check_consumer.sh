#!/bin/sh
# Installs the build into a fresh prefix, then configures, builds and runs the host
# command of examples/host-command against the installed package alone (it is
# copied out of the source tree first), and builds the same program through
# pkg-config. Usage: check_consumer.sh BUILD_DIR EXAMPLE_DIR [EXTRA_CXX_FLAGS]
set -eu
build="$1"
example="$2"
flags="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cp -r "$example" "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/build" >/dev/null
"$work/build/host-command"
# The same program without CMake.
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
c++ -std=c++17 $flags "$work/src/main.cpp" -o "$work/host-command-pc" \
    $(pkg-config --cflags --libs ryx-orvplaycommands) -Wl,-rpath,"$work/prefix/lib"
"$work/host-command-pc"
