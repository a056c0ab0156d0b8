#!/usr/bin/env bash
# Builds the libFuzzer target (preset fuzz: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes the scenario reader and short runs for
# SECONDS (default 60), seeded with the shipped and tested scenarios. Exits non-zero
# on a crash, a sanitizer report, a hang (an input running over 10 s) or running out
# of memory; the input that did it is left in build/fuzz/artifacts/.
# Usage: ./scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz
cmake --build --preset fuzz
work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/corpus" build/fuzz/artifacts
# The seeds are copied: the fuzzer adds what it finds to its first folder.
cp examples/*.json tests/scenarios/*.json tests/scenarios/bad/*.json "$work/corpus/"
exec build/fuzz/tests/fuzz/fuzz_scenario "$work/corpus" -dict=tests/fuzz/scenario.dict \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix=build/fuzz/artifacts/ -print_final_stats=1
