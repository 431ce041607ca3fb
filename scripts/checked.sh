#!/usr/bin/env bash
# Builds the checked build (scripts/checked-build.sh) and runs its part of the suite under ASan + UBSan:
#   scripts/checked.sh [ctest args]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" checked
"$root/scripts/checked-build.sh"
cd "$root/build/checked"
# A report ends the test that made it. Leaks are left to the long-lived singletons' owners: the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The long runs are cut short here: the plain build plays them in full.
export GECKO_SOAK_LEVELS="${GECKO_SOAK_LEVELS:-60}" GECKO_RANDOM_KILLS="${GECKO_RANDOM_KILLS:-4}" \
  GECKO_RANDOM_LEVELS="${GECKO_RANDOM_LEVELS:-3}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
TMPDIR="$tmp" ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
