#!/bin/sh
# The tour library exports the controller class and the module marker, nothing else.
# Usage: check_exports.sh LIBRARY
set -eu
lib="$1"
symbols=$(nm -D --defined-only "$lib" | awk '{print $3}')
echo "$symbols" | grep -qx 'VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands' || {
  echo "marker VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands is not exported undecorated" >&2
  exit 1
}
unexpected=$(echo "$symbols" | c++filt | grep -v -e '^RyxOrvPlayController::' \
  -e '^VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands$' \
  -e '^typeinfo for RyxOrvPlayController$' -e '^typeinfo name for RyxOrvPlayController$' \
  -e '^vtable for RyxOrvPlayController$' -e '^$' || true)
if [ -n "$unexpected" ]; then
  echo "unexpected exported symbols:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "exports: controller and marker only"
