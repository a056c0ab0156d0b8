#!/bin/sh
# Builds the Debian package of a build folder with CPack and checks what it holds.
# Usage: check_deb.sh BUILD_DIR
set -eu
build="$1"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/packages/ryx-orvplaycommands_*.deb)
contents=$(dpkg -c "$deb" | awk '{print $6}')
for expected in ./usr/lib/libRyxOrvPlayCommands.so.1 ./usr/lib/libRyxHost.so.1 \
                ./usr/include/ryx/RyxOrvPlayController.h ./usr/include/ryx/RyxRep.h \
                ./usr/lib/cmake/RyxOrvPlayCommands/RyxOrvPlayCommandsConfig.cmake \
                ./usr/lib/pkgconfig/ryx-orvplaycommands.pc ./usr/bin/ryx-tour; do
  echo "$contents" | grep -qx -- "$expected.*" || {
    echo "$deb lacks $expected; it holds:" >&2
    echo "$contents" >&2
    exit 1
  }
done
echo "$deb: $(echo "$contents" | wc -l) entries, the libraries, headers, package files and ryx-tour"
