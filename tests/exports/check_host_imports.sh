#!/bin/sh
# The host calls the tour library makes: the symbols the library leaves undefined that
# the host library defines, demangled and sorted. That list is the contract another
# host must meet; it is kept in host-imports.txt, so that a change to it shows in
# review. Usage: check_host_imports.sh LIBRARY HOST_LIBRARY EXPECTED_LIST
#   (with --update as a fourth argument, rewrites EXPECTED_LIST instead)
set -eu
lib="$1"
host="$2"
expected="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --defined-only "$host" | awk '{print $3}' | sort -u >"$work/defined"
nm -D --undefined-only "$lib" | awk '{print $2}' | sort -u >"$work/undefined"
# Type information is left out: which of it a build refers to depends on the build
# (the undefined-behaviour sanitizer checks dynamic types), not on the calls made.
comm -12 "$work/defined" "$work/undefined" | c++filt | grep -v '^typeinfo ' | sort >"$work/imports"
if [ "${4:-}" = "--update" ]; then
  cp "$work/imports" "$expected"
  echo "host imports written to $expected"
  exit 0
fi
if ! diff -u "$expected" "$work/imports" >"$work/diff"; then
  echo "the host calls of the tour library changed (- expected, + now); if intended," >&2
  echo "update the list: sh $0 $lib $host $expected --update" >&2
  cat "$work/diff" >&2
  exit 1
fi
echo "host imports: $(wc -l <"$work/imports") calls, as listed"
