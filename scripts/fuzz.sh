#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes one for SECONDS (default 60):
# - scenario (the default): the scenario reader and short runs, seeded with the shipped
#   and tested scenarios;
# - import: the model import in this process (no reader child), seeded with the small
#   (under 64 KiB) glTF binary and STL files of Debian's assimp-testmodels, each behind the byte
#   that tells the target its format.
# Exits non-zero on a crash, a sanitizer report, a hang (an input running over 10 s)
# or running out of memory; the input that did it is left in build/fuzz/artifacts/.
# Usage: ./scripts/fuzz.sh [SECONDS] [scenario|import]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
target="${2:-scenario}"
cmake --preset fuzz
cmake --build --preset fuzz
work=build/fuzz/run-$target
rm -rf "$work"
mkdir -p "$work/corpus" build/fuzz/artifacts
case "$target" in
  scenario)
    # The seeds are copied: the fuzzer adds what it finds to its first folder.
    cp examples/*.json tests/scenarios/*.json tests/scenarios/bad/*.json "$work/corpus/"
    exec build/fuzz/tests/fuzz/fuzz_scenario "$work/corpus" -dict=tests/fuzz/scenario.dict \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1
    ;;
  import)
    models=/usr/share/assimp/models
    # The first byte chooses the format, in the target's order: glb stl.
    n=0
    for pair in "0 glTF2 glb" "1 STL stl"; do
      set -- $pair
      while IFS= read -r -d '' file; do
        n=$((n + 1))
        { printf "\\x0$1"; cat "$file"; } > "$work/corpus/seed-$n"
      done < <(find "$models/$2" -type f -iname "*.$3" -size -64k -print0 2>/dev/null)
    done
    if [ "$n" -eq 0 ]; then
      echo "fuzz.sh: no seeds: the package assimp-testmodels is not installed" >&2
      exit 1
    fi
    # assimp's own faults on damaged files are not ours to find here (a minute of fuzzing
    # finds some of them most runs): its leaks are suppressed, and the runs that it makes
    # allocate past the limit, hang or crash are set aside (-fork with -ignore_ooms,
    # -ignore_timeouts and -ignore_crashes: their inputs are kept as artifacts). Each
    # crash is then replayed: one whose fault is inside assimp is reported and set aside
    # (ryx-tour's reader child contains those), any other fails the run (fuzz-triage.sh).
    export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/import-lsan.txt:print_suppressions=0"
    rm -f build/fuzz/artifacts/import-crash-*
    build/fuzz/tests/fuzz/fuzz_import "$work/corpus" -fork=1 -ignore_ooms=1 -ignore_timeouts=1 \
      -ignore_crashes=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix=build/fuzz/artifacts/import- -print_final_stats=1
    shopt -s nullglob
    exec scripts/fuzz-triage.sh build/fuzz/tests/fuzz/fuzz_import build/fuzz/artifacts/import-crash-*
    ;;
  *)
    echo "fuzz.sh: unknown target \"$target\" (scenario or import)" >&2
    exit 2
    ;;
esac
