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
echo "home smoke test passed"
