#!/usr/bin/env bash
# Kills the game at random moments during a scripted run of levels and checks the store after each kill:
#   scripts/random-kills.sh [KILLS [LEVELS [WINDOW_MS]]]   (default 200 kills over levels 1-20)
# The suite runs a short version of the same test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" "$root/build/test" RelWithDebInfo gecko-getaway tests_crash >/dev/null
export GECKO_ASSETS="$root/assets" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export GECKO_RANDOM_KILLS="${1:-200}" GECKO_RANDOM_LEVELS="${2:-20}" GECKO_RANDOM_WINDOW_MS="${3:-800}"
exec "$root/build/test/tests/tests_crash" --gtest_filter='*RandomKills*'
