#!/usr/bin/env bash
# Plays a little, carries the saved game out to a file and into an empty data folder, and checks that the new
# folder holds the same game; a damaged file changes nothing; an import from the settings window goes in at the
# next start.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { local t0=$SECONDS; "$game" --headless "$@" >>"$work/log" 2>&1 || { echo "run failed: $*"; tail -20 "$work/log"; exit 1; }; [ -z "${TIMING:-}" ] || echo "$(( SECONDS - t0 ))s: $*"; }
script() { printf '%s\n' "$@" >"$work/s.txt"; }

# A heart lost on level 20, a challenge day won, the first sign-in claimed, the sound turned off.
script "tap-blocked" "expect hearts 2"
run --data-dir "$work/a" --level 20 --script "$work/s.txt"
script "solve" "frames 30"
run --data-dir "$work/a" --fixed-dt 0.1 --challenge 2025-01-05 --script "$work/s.txt"
script "frames 30" "tap-ui Win_SignWindow/panelDay/day1/btnCanGet" "expect Gold 50"
run --data-dir "$work/a" --open-window Win_SignWindow --script "$work/s.txt"
script "frames 30" "tap-ui Win_SettingWindow/Root/btnSound" "expect OpenSound 0"
run --data-dir "$work/a" --open-window Win_SettingWindow --script "$work/s.txt"

"$game" --export-save "$work/save.json" --data-dir "$work/a" >>"$work/log" 2>&1
"$game" --import-save "$work/save.json" --data-dir "$work/b" >>"$work/log" 2>&1
same="$work/same.txt"
printf '%s\n' "expect MaxUnlockedLevel 20" "expect LEVEL_Main_20_HEART 2" "expect LEVEL_Challenge_250105_LEVEL_PASS 1" \
  "expect Gold 50" "expect SignInDay 1" "expect OpenSound 0" "expect FINISH_CHALLENGE 1" >"$same"
run --data-dir "$work/b" --script "$same"

# A value changed by hand or a file cut short is refused, and the folder keeps what it had.
sed 's/"value": 2$/"value": 3/' "$work/save.json" >"$work/tampered.json"
head -c 300 "$work/save.json" >"$work/cut.json"
for bad in tampered cut; do
  if "$game" --import-save "$work/$bad.json" --data-dir "$work/b" >"$work/bad.log" 2>&1; then
    echo "the $bad file was imported"; exit 1
  fi
  grep -q "Nothing was changed" "$work/bad.log" || { echo "no reason given for the $bad file"; exit 1; }
done
run --data-dir "$work/b" --script "$same"

# The settings window's import goes in at the next start and is then gone.
mkdir -p "$work/c"
cp "$work/save.json" "$work/c/gecko-getaway-save.json"
script "frames 30" "tap-ui Win_SettingWindow/Root/Transfer/btnImport" "frames 5"
run --data-dir "$work/c" --open-window Win_SettingWindow --script "$work/s.txt"
test -f "$work/c/gecko-getaway-import.json" || { echo "the import was not kept for the next start"; exit 1; }
run --data-dir "$work/c" --script "$same"
test ! -e "$work/c/gecko-getaway-import.json" || { echo "the import is still pending"; exit 1; }
echo "save transfer smoke test passed"
