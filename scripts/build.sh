#!/usr/bin/env bash
# Configures (once) and builds one build folder: build.sh DIR BUILD_TYPE [targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; type="$2"; shift 2
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
fi
jobs=$(nproc)
cmake --build "$dir" --parallel "$jobs" ${1:+--target "$@"}
