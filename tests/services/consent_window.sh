#!/usr/bin/env bash
# The consent window on a first launch: the player's answer is kept, the services start once it is given,
# and the next launch does not ask again.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/answer.txt" <<'S'
frames 20
tap-ui Win_ConsentWindow/Root/Panel/Btn_Decline
frames 30
S
"$game" --headless --consent ask --script "$work/answer.txt" --data-dir "$work/data" >"$work/log1" 2>&1
grep -q "Consent: personalised adverts declined" "$work/log1" || { echo "the answer was not taken"; exit 1; }
[ "$(grep -c -F '=== SDK初始化完成 ===' "$work/log1")" -eq 1 ] || { echo "the services did not start once"; exit 1; }
# Nothing started before the answer.
answer=$(grep -n "personalised adverts declined" "$work/log1" | head -1 | cut -d: -f1)
start=$(grep -n -F '=== 开始SDK核心初始化 ===' "$work/log1" | head -1 | cut -d: -f1)
[ "$start" -gt "$answer" ] || { echo "the services started before the answer"; exit 1; }

# The second launch finds the answer: no window to tap, the services start at once.
cat >"$work/again.txt" <<'S'
frames 20
tap-ui Win_ConsentWindow/Root/Panel/Btn_Allow
S
set +e
"$game" --headless --consent ask --script "$work/again.txt" --data-dir "$work/data" >"$work/log2" 2>&1; code=$?
set -e
[ "$code" -eq 3 ] || { echo "the window was shown again (exit $code)"; exit 1; }
grep -q 'no active UI element at "Win_ConsentWindow' "$work/log2" || { echo "unexpected failure"; exit 1; }
grep -q -F '=== SDK初始化完成 ===' "$work/log2" || { echo "the services did not start on the second launch"; exit 1; }
echo "consent window passed"
