#!/usr/bin/env bash
# Configures (once) and builds one build folder: build.sh DIR BUILD_TYPE [targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; type="$2"; shift 2
# Paths are cached relative to the checkout, so a fresh clone anywhere reuses what another one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" >/dev/null
fi
jobs=$(nproc)
cmake --build "$dir" --parallel "$jobs" ${1:+--target "$@"}
