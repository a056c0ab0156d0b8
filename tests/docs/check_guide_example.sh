#!/bin/sh
# The integrator's guide prints the example host command whole: the code block after
# the guide's marker line must be the example's source, byte for byte, so that what the
# guide shows is what the package test compiles and runs.
# Usage: check_guide_example.sh GUIDE EXAMPLE_SOURCE
set -eu
guide="$1"
source="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v marker="$(basename "$source")" '
  printing && /^```$/ { exit }
  printing { print }
  armed && /^```cpp$/ { printing = 1; next }
  index($0, "<!--") == 1 && index($0, marker) > 0 { armed = 1 }
' "$guide" >"$work/printed"
if [ ! -s "$work/printed" ]; then
  echo "$guide has no code block after a marker naming $(basename "$source")" >&2
  exit 1
fi
if ! diff -u "$source" "$work/printed" >"$work/diff"; then
  echo "$guide prints $source otherwise (- the file, + the guide):" >&2
  cat "$work/diff" >&2
  exit 1
fi
echo "$guide prints $source as it is ($(wc -l <"$source") lines)"
