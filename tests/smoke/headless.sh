#!/usr/bin/env bash
# Runs the game binary headless the way a person would and checks what it leaves behind.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A plain run writes a screenshot and exits 0.
"$game" --headless --frames 120 --screenshot "$work/out.png" --data-dir "$work/data" >"$work/log1" 2>&1
test -s "$work/out.png" || { echo "no screenshot"; exit 1; }
head -c 8 "$work/out.png" | od -An -c | grep -q 'P   N   G' || { echo "screenshot is not a PNG"; exit 1; }
test -f "$work/data/prefs.sqlite" || { echo "no preferences store in the data folder"; exit 1; }
test -f "$work/data/logs/gecko.log" || { echo "no log file in the data folder"; exit 1; }

# A script that taps, loses focus and takes a screenshot ends the run by itself.
cat >"$work/s.txt" <<'S'
frames 5
tap 375 667
focus-lost
screenshot SHOT
wait 0.25
S
sed -i "s|SHOT|$work/scripted.png|" "$work/s.txt"
"$game" --headless --script "$work/s.txt" --data-dir "$work/data" >"$work/log2" 2>&1
test -s "$work/scripted.png" || { echo "the script's screenshot is missing"; exit 1; }

# Bad options and bad scripts exit 2 with a message.
set +e
"$game" --no-such-option >"$work/log3" 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || { echo "unknown option gave exit $code"; exit 1; }
grep -q "unknown option" "$work/log3" || { echo "no message for an unknown option"; exit 1; }
echo "tap 1" >"$work/bad.txt"
set +e
"$game" --headless --script "$work/bad.txt" --data-dir "$work/data" >"$work/log4" 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || { echo "a bad script gave exit $code"; exit 1; }
grep -q "bad.txt:1" "$work/log4" || { echo "the bad line is not named"; exit 1; }
echo "headless smoke test passed"
