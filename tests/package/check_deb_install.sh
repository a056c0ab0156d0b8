#!/bin/sh
# The Debian packages as a user meets them (CI runs this; it needs root or sudo, and
# apt): builds them with CPack, installs them with `apt-get install ./...deb` into this
# machine, runs the installed ryx-tour (--version, then the demo for a second), builds
# and runs the host command of EXAMPLE_DIR against /usr alone (CMake and pkg-config),
# checks that every library the installed programs and libraries need comes from a
# package they depend on, and removes the packages again, whatever happened.
# Usage: check_deb_install.sh BUILD_DIR EXAMPLE_DIR
set -eu
build=$(cd "$1" && pwd)
example=$(cd "$2" && pwd)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
packages="ryx-tour libryx-orvplaycommands-dev libryx-orvplaycommands1"
for p in $packages; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    echo "$p is installed already; remove it first (this test installs and removes it)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
cleanup() {
  $sudo apt-get remove -y --purge $packages >"$work/remove.log" 2>&1 || cat "$work/remove.log" >&2
  rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=$(ls "$build"/packages/*.deb)
echo "packages: $(for d in $debs; do basename "$d"; done | tr '\n' ' ')"
# shellcheck disable=SC2086  # one argument per package file
$sudo apt-get install -y --no-install-recommends $debs >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; exit 1; }

# The program, from the path a user's shell finds it on.
[ "$(command -v ryx-tour)" = /usr/bin/ryx-tour ] || { echo "ryx-tour is not /usr/bin/ryx-tour" >&2; exit 1; }
/usr/bin/ryx-tour --version
/usr/bin/ryx-tour demo --until 1 >"$work/demo.log" || { cat "$work/demo.log" >&2; exit 1; }
echo "ryx-tour demo --until 1: $(head -n 1 "$work/demo.log")"

# A host command against /usr alone: no prefix path, no PKG_CONFIG_PATH.
cp -r "$example" "$work/src"
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
"$work/build/host-command"
unset PKG_CONFIG_PATH
c++ -std=c++17 "$work/src/main.cpp" -o "$work/host-command-pc" \
  $(pkg-config --cflags --libs ryx-orvplaycommands)
"$work/host-command-pc" >/dev/null
echo "host command built against /usr with CMake and with pkg-config: runs"

# Every library an installed ELF file needs is found, and is owned by the file's own
# package or one it depends on: what dpkg-shlibdeps computed, checked from the outside.
# The package that owns library PATH, as the package database names the file (with a
# merged /usr, /lib/... and /usr/lib/... are one file under two names).
owner_of() {
  real=$(readlink -f "$1")
  for name in "$1" "$real" "${real#/usr}"; do
    owner=$(dpkg -S "$name" 2>/dev/null | head -n 1 | cut -d: -f1)
    if [ -n "$owner" ]; then
      echo "$owner"
      return 0
    fi
  done
  echo "(none)"
}
for p in libryx-orvplaycommands1 ryx-tour; do
  depends=" $p $(dpkg-query -W -f='${Depends}' "$p" | sed 's/([^)]*)//g; s/[,|]/ /g') "
  for file in $(dpkg -L "$p"); do
    [ -f "$file" ] && [ ! -L "$file" ] && head -c 4 "$file" | grep -q 'ELF' || continue
    if ldd "$file" | grep -q 'not found'; then
      echo "$file: a library is not found:" >&2
      ldd "$file" >&2
      exit 1
    fi
    for needed in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      # "lib => path (address)", or "path (address)" for the dynamic loader.
      path=$(ldd "$file" | awk -v lib="$needed" '$1 == lib {print $3} $1 ~ ("/" lib "$") {print $1}')
      owner=$(owner_of "$path")
      case "$depends" in
        *" $owner "*) ;;
        *) echo "$file needs $needed ($path, package '$owner'), which $p does not depend on" >&2
           exit 1 ;;
      esac
    done
  done
done
echo "installed libraries and ryx-tour: every library they need comes from a dependency"
