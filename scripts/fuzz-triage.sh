#!/usr/bin/env bash
# Replays the crash inputs a fuzz run of the import set aside and fails on any whose
# fault is ours: a report whose first frames below the sanitizer's own (interceptors,
# libc's abort and assert) lie in libassimp, with no frame of ryx-tour's before them, is
# assimp's own fault on a damaged file, which ryx-tour's reader child contains; every
# other report is a finding. Usage: scripts/fuzz-triage.sh TARGET ARTIFACT...
set -uo pipefail
target="$1"
shift
ours=0
for input in "$@"; do
  [ -f "$input" ] || continue
  report=$("$target" "$input" 2>&1 >/dev/null)
  if ! printf '%s\n' "$report" | grep -qE 'ERROR: |deadly signal'; then
    echo "fuzz-triage: does not fail again, set aside: $input"
    continue
  fi
  frames=$(printf '%s\n' "$report" | grep -E '^ +#[0-9]+ ' | head -n 8)
  first_assimp=$(printf '%s\n' "$frames" | grep -n 'libassimp' | head -n 1 | cut -d: -f1)
  first_ours=$(printf '%s\n' "$frames" | grep -n 'ryxtour' | head -n 1 | cut -d: -f1)
  if [ -n "$first_assimp" ] && { [ -z "$first_ours" ] || [ "$first_ours" -gt "$first_assimp" ]; }; then
    echo "fuzz-triage: inside assimp, set aside: $input ($(printf '%s\n' "$report" | grep -m1 -E 'ERROR|SUMMARY' | cut -c1-160))"
  else
    echo "fuzz-triage: OUR FAULT: $input"
    printf '%s\n' "$report" | tail -n 60
    ours=1
  fi
done
exit "$ours"
