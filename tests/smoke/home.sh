#!/usr/bin/env bash
# The default start and the home screen's command-line tools, run as a person would.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

# A first launch with an empty data folder is on level 1's board without a press.
printf 'frames 180\nexpect geckos-left 1\n' >"$work/first.txt"
"$game" --headless --script "$work/first.txt" --data-dir "$work/first" >"$work/log1" 2>&1 ||
  fail "a first launch did not reach level 1: $(tail -3 "$work/log1")"

# The launch left its two reminders, which the data folder lists.
"$game" --list-reminders --data-dir "$work/first" >"$work/reminders" 2>&1
[ "$(grep -c '^13000[35]  ' "$work/reminders")" -eq 2 ] || fail "reminders: $(cat "$work/reminders")"
"$game" --list-reminders --data-dir "$work/empty" | grep -q "No reminders are scheduled." || fail "empty list"

# A month's page as the calendar builds it.
"$game" --print-month 2025-02 >"$work/month"
[ "$(wc -l <"$work/month")" -eq 6 ] || fail "--print-month gave $(wc -l <"$work/month") rows"
head -1 "$work/month" | grep -q '^26\* 27\* 28\* 29\* 30\* 31\*   1$' || fail "first row: $(head -1 "$work/month")"
tail -1 "$work/month" | grep -q '^ 2\*  3\*  4\*  5\*  6\*  7\*  8\*$' || fail "last row: $(tail -1 "$work/month")"

# A challenge day the calendar would not start is refused with its reason.
set +e
"$game" --headless --challenge 2025-03-01 --frames 30 --data-dir "$work/first" >"$work/log2" 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || fail "a locked challenge gave exit $code"
grep -q "opens at main level 20" "$work/log2" || fail "no reason given: $(tail -2 "$work/log2")"

# What follows plays through the battle and victory windows.
if [ ! -f "${GECKO_ASSETS:-assets}/ui/Win_BattleWindow.json" ]; then
  echo "home smoke test passed (no battle window yet: the level-to-home runs are left out)"
  exit 0
fi

# Winning level 1 shows the victory and lands on the home screen at level 2.
printf 'frames 120\nsolve\nwait 10\nexpect window Win_MainWindow\nexpect text Win_MainWindow/Root/PanelRoot/Main/Obj/TetLevel Level 2\nexpect text Win_MainWindow/Root/PanelRoot/Main/Btn_Play/Tet Play\n' >"$work/win.txt"
"$game" --headless --script "$work/win.txt" --data-dir "$work/win" >"$work/log3" 2>&1 ||
  fail "winning level 1 did not lead home to level 2: $(tail -2 "$work/log3")"

# A level left half-played is offered as "Continue" on the home screen.
printf 'frames 120\nsolve 1\nwait 2\n' >"$work/half.txt"
printf 'frames 60\nexpect window Win_MainWindow\nexpect text Win_MainWindow/Root/PanelRoot/Main/Btn_Play/Tet Continue\n' >"$work/back.txt"
"$game" --headless --level 5 --script "$work/half.txt" --data-dir "$work/half" >"$work/log4" 2>&1 || fail "level 5 half-played: $(tail -2 "$work/log4")"
"$game" --headless --script "$work/back.txt" --data-dir "$work/half" >"$work/log5" 2>&1 ||
  fail "a half-played level is not offered as Continue: $(tail -2 "$work/log5")"

# A few levels played through the screens, one line each.
"$game" --headless --autoplay 3 --data-dir "$work/auto" >"$work/log6" 2>&1 || fail "autoplay: $(tail -2 "$work/log6")"
[ "$(grep -c '^autoplay: level [0-9]* won' "$work/log6")" -eq 3 ] || fail "autoplay printed: $(grep autoplay "$work/log6")"
echo "home smoke test passed"
