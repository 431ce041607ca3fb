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
# The long runs are cut short here, or left out (CHECKED_SKIP, a CTest name pattern): the plain build plays them
# in full, and under the sanitizers they cost minutes each on two cores. The soak's memory figure means nothing
# beside the sanitizer's own quarantine.
export GECKO_RANDOM_KILLS="${GECKO_RANDOM_KILLS:-4}" GECKO_RANDOM_LEVELS="${GECKO_RANDOM_LEVELS:-3}"
# Of the board picture tests, the one that draws every board and framing once stays: the two that play each of
# them frame by frame took ~25 minutes of test time at -O0 under ASan against ~16 s in the plain build.
skip="${CHECKED_SKIP-CrashPointTest.EveryCommitPoint|SoakTest|game_home_smoke|game_save_transfer_smoke|services_levels_delivery|BoardPictureTest.AGlideDraws|BoardPictureTest.TheGamesDrawingPaints}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
TMPDIR="$tmp" ctest --output-on-failure --parallel "$(nproc)" --timeout 900 ${skip:+-E "$skip"} "$@"
