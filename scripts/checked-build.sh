#!/usr/bin/env bash
# The checked build in build/checked: clang, ASan + UBSan on every target, the libFuzzer programs, and only the
# test folders named in CHECKED_TESTS (the part of the suite run under the sanitizers; the other tools and the
# benchmarks are left out to keep it quick):
#   scripts/checked-build.sh [TARGET...]     (default: all of it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/checked"
tests="${CHECKED_TESTS:-store localsave progress app board refdata data frame core fuzz crash}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$dir/build.ninja" ]; then
  # -O0: half the build time of -O1, and the tests run fast enough under it; -g1: line tables only.
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" \
    -DGECKO_SANITIZE=address,undefined -DGECKO_FUZZ=ON -DGECKO_BENCH=OFF -DGECKO_TEST_DIRS="${tests// /;}" \
    -DGECKO_TOOL_DIRS=fuzzing "${launcher[@]}" >/dev/null
fi
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}" ${1:+--target "$@"}
