#!/bin/sh
# The tour library calls nothing of the host outside its host interface: every symbol
# the library leaves undefined that the host library defines (demangled) must be listed
# in the contract file, which is written by hand from the interface (see its head).
# Type information is left out: which of it a build refers to depends on the build
# (the undefined-behaviour sanitizer checks dynamic types), not on the calls made.
# Usage: check_host_imports.sh LIBRARY HOST_LIBRARY CONTRACT
set -eu
export LC_ALL=C
lib="$1"
host="$2"
contract="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# nm apart from the pipes, so that a library it cannot read fails the check.
nm -D --defined-only "$host" >"$work/host.nm"
nm -D --undefined-only "$lib" >"$work/lib.nm"
awk '{print $3}' "$work/host.nm" | sort -u >"$work/defined"
awk '{print $2}' "$work/lib.nm" | sort -u >"$work/undefined"
comm -12 "$work/defined" "$work/undefined" | c++filt | grep -v '^typeinfo ' | sort -u \
  >"$work/imports"
grep -v -e '^#' -e '^[[:space:]]*$' "$contract" | sort -u >"$work/allowed"
comm -23 "$work/imports" "$work/allowed" >"$work/outside"
if [ -s "$work/outside" ]; then
  echo "the tour library imports host calls outside the host interface ($contract):" >&2
  sed 's/^/  /' "$work/outside" >&2
  echo "a host offering only that interface would not load it; use the calls listed there" >&2
  exit 1
fi
echo "host imports: $(wc -l <"$work/imports") calls, all within the host interface" \
  "($(wc -l <"$work/allowed") listed)"
