#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays a level with the installed game from another
# working folder: its assets must come from beside the binary and its level secrets from the build.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for file in bin/gecko-getaway share/gecko-getaway/assets/LevelProgressionConfig.json \
            share/applications/gecko-getaway.desktop share/icons/hicolor/256x256/apps/gecko-getaway.png \
            share/icons/hicolor/scalable/apps/gecko-getaway.svg share/man/man6/gecko-getaway.6.gz; do
  test -s "$prefix/$file" || { echo "not installed: $file"; exit 1; }
done
grep -q '^Exec=gecko-getaway$' "$prefix/share/applications/gecko-getaway.desktop" || { echo "bad desktop entry"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/gecko-getaway.desktop"
fi
gzip -dc "$prefix/share/man/man6/gecko-getaway.6.gz" | grep -q '^\.TH GECKO-GETAWAY 6' || { echo "bad manual page"; exit 1; }

# From a folder of its own, with nothing in the environment pointing at the source tree.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf 'solve\nexpect geckos-left 0\nexpect LEVEL_Main_1_LEVEL_PASS 1\n' >solve.txt
env -u GECKO_ASSETS -u GECKO_CONFIG SDL_AUDIODRIVER=dummy \
  "$prefix/bin/gecko-getaway" --headless --level 1 --script solve.txt --data-dir "$work/data" >"$work/run.log" 2>&1 ||
  { echo "the installed game failed:"; tail -20 "$work/run.log"; exit 1; }
grep -q "Assets from $prefix/share/gecko-getaway/assets" "$work/data/logs/gecko.log" ||
  { echo "the installed game did not use its installed assets:"; grep -i assets "$work/data/logs/gecko.log"; exit 1; }

# A settings file that cannot be used stops it at once, with one message and no secrets shown.
set +e
GECKO_CONFIG="$work/missing.json" "$prefix/bin/gecko-getaway" --headless --frames 2 --data-dir "$work/data" \
  >"$work/refused.log" 2>&1
code=$?
set -e
[ "$code" -eq 1 ] || { echo "without level secrets the game exited $code"; exit 1; }
[ "$(wc -l <"$work/refused.log")" -eq 1 ] || { echo "expected one message:"; cat "$work/refused.log"; exit 1; }
grep -q "cannot start: Level settings $work/missing.json cannot be read" "$work/refused.log" ||
  { echo "unclear refusal:"; cat "$work/refused.log"; exit 1; }
echo "installed game passed"
