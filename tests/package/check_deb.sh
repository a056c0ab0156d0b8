#!/bin/sh
# Builds the Debian packages of a build folder with CPack and checks what each holds and
# the fields Debian needs: the runtime package the two shared libraries, the -dev
# package the headers, CMake package, pkg-config file and .so links, the ryx-tour
# package the program; each with its section, a description, the project's version and
# its dependencies (the others on the runtime package at that version).
# Usage: check_deb.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
rm -rf "$build/packages"
if ! (cd "$build" && cpack -G DEB >"$build/cpack-deb.log" 2>&1); then
  cat "$build/cpack-deb.log" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
fail() {
  echo "$*" >&2
  exit 1
}
# check PACKAGE SECTION FILE...: the package's fields, and that it holds every FILE.
check() {
  name="$1"
  section="$2"
  shift 2
  deb="$build/packages/${name}_${version}_${arch}.deb"
  [ -f "$deb" ] || fail "no package $deb; made: $(ls "$build/packages")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = "$name" ] || fail "$deb: Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "$deb: Version is '$(field Version)', not $version"
  [ "$(field Section)" = "$section" ] || fail "$deb: Section is '$(field Section)', not $section"
  [ "$(field Description | wc -l)" -ge 2 ] || fail "$deb: no long description"
  contents=$(dpkg -c "$deb" | awk '{print $6}')
  for expected in "$@"; do
    echo "$contents" | grep -qx -- "$expected.*" || fail "$deb lacks $expected; it holds:
$contents"
  done
  echo "$deb: $(echo "$contents" | grep -cv '/$') files, section $section"
}
runtime=libryx-orvplaycommands1
check $runtime libs ./usr/lib/libRyxOrvPlayCommands.so.1 ./usr/lib/libRyxHost.so.1
check libryx-orvplaycommands-dev libdevel ./usr/include/ryx/RyxOrvPlayController.h \
  ./usr/include/ryx/RyxRep.h ./usr/lib/cmake/RyxOrvPlayCommands/RyxOrvPlayCommandsConfig.cmake \
  ./usr/lib/pkgconfig/ryx-orvplaycommands.pc ./usr/lib/libRyxOrvPlayCommands.so \
  ./usr/lib/libRyxHost.so
check ryx-tour graphics ./usr/bin/ryx-tour
dir="$build/packages"
# The runtime package's dependencies are computed (libc and the C++ runtime at least);
# the others depend on it at this very version; no library is in two packages.
deps=$(dpkg-deb -f "$dir/${runtime}_${version}_${arch}.deb" Depends)
echo "$deps" | grep -q 'libstdc++6' || fail "$runtime depends on '$deps': not computed"
for other in libryx-orvplaycommands-dev ryx-tour; do
  deps=$(dpkg-deb -f "$dir/${other}_${version}_${arch}.deb" Depends)
  echo "$deps" | grep -q "$runtime (= $version)" || fail "$other depends on '$deps'"
done
if dpkg -c "$dir/${runtime}_${version}_${arch}.deb" | grep -q '\.so$'; then
  fail "$runtime holds the .so links, which belong to the -dev package"
fi
