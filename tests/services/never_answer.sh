#!/usr/bin/env bash
# A consent service that never answers: the services start once, 60 s of game time after the flow began.
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Quarter-second frames: 70 s of game time in 280 frames.
"$game" --headless --consent never-answer --fixed-dt 0.25 --frames 280 --data-dir "$work/data" >"$work/log" 2>&1
count() { grep -c -F -- "$1" "$work/log" || true; }
[ "$(count 'QZSDKBundle/QZSDKBundle: 等待回调超时(60秒)，执行强制初始化')" -eq 1 ] || { echo "no single timeout line"; exit 1; }
[ "$(count 'QZSDKBundle/QZSDKBundle: 超时强制初始化SDK')" -eq 1 ] || { echo "no single forced start"; exit 1; }
[ "$(count 'QZSDKBundle/QZSDKBundle: === SDK初始化完成 ===')" -eq 1 ] || { echo "the services did not start exactly once"; exit 1; }
[ "$(count '已等待: 50.')" -ge 1 ] || { echo "no waiting line in the fifties"; exit 1; }
# Nothing starts before the watchdog fires.
first_start=$(grep -n -F '=== 开始SDK核心初始化 ===' "$work/log" | head -1 | cut -d: -f1)
timeout_line=$(grep -n -F '等待回调超时' "$work/log" | head -1 | cut -d: -f1)
[ "$first_start" -gt "$timeout_line" ] || { echo "the services started before the watchdog"; exit 1; }
grep -q "the consent service does not answer" "$work/log" || { echo "the consent service answered"; exit 1; }
# Advertising starts once, after analytics, with the rest.
[ "$(count 'QZSDKBundle/[AdsHandler]: Ads Initialized')" -eq 1 ] || { echo "advertising did not start once"; exit 1; }
ads_line=$(grep -n -F '[AdsHandler]: Ads Initialized' "$work/log" | head -1 | cut -d: -f1)
[ "$ads_line" -gt "$timeout_line" ] || { echo "advertising started before the watchdog"; exit 1; }
echo "never-answer start-up passed"
