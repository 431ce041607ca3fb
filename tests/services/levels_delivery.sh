#!/usr/bin/env bash
# Levels 1 to 20 played through the screens with a local analytics server that is down for the first
# part of the run: the analytics files hold one progression start and one complete per level, a
# level-total event per advance and the advert events, and the server ends up with every recorded event
# exactly once.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/delivery_server.sh"

# The server comes up a few seconds into the run.
( sleep 3; echo up >"$work/up" ) &
# Tenth-of-a-second frames keep the run short; without the launch grace time every victory from level 16
# on closes with an interstitial.
GECKO_SDK_enableOpenIntervalTime=false "$game" --headless --fixed-dt 0.1 --autoplay 20 --analytics-endpoint "$url" \
  --data-dir "$work/data" >"$work/log1" 2>&1 &
game_pid=$!
while [ ! -e "$work/up" ]; do sleep 0.1; done
server_up
wait "$game_pid" || { tail -20 "$work/log1"; echo "the run of levels failed"; exit 1; }
# Short later launches send what the first could not. A busy machine may need more than one: a launch
# lasts 400 frames, not a fixed time, so the loop stops once the server holds as many events as were recorded.
recorded_count() { cat "$work"/data/analytics/*.jsonl | grep -c . || true; }
for launch in 1 2 3 4 5; do
  "$game" --headless --fixed-dt 0.05 --frames 400 --analytics-endpoint "$url" --data-dir "$work/data" \
    >"$work/log2" 2>&1
  server_stats "$work/stats.json"
  received="$(python3 -c "import json, sys; print(len(json.load(open(sys.argv[1]))['events']))" "$work/stats.json")"
  [ "$received" -ge "$(recorded_count)" ] && break
  echo "launch $launch: $received of $(recorded_count) events at the server; launching again"
done

python3 - "$work/data/analytics" "$work/stats.json" <<'PY'
import collections, json, pathlib, sys
folder, stats = pathlib.Path(sys.argv[1]), json.load(open(sys.argv[2]))
recorded = []
for f in sorted(folder.glob("*.jsonl")):
    recorded += [json.loads(l) for l in f.read_text().splitlines() if l.strip()]
progress = collections.Counter((e["values"]["status"], e["values"]["progression01"])
                               for e in recorded if e["service"] == "progression" and e["name"] == "progression")
for level in range(1, 21):
    for status in ("Start", "Complete"):
        assert progress[(status, str(level))] == 1, (status, level, progress[(status, str(level))])
totals = sum(1 for e in recorded if e["service"] == "attribution" and e["name"] == "level_Total_Count")
assert totals == 20, totals
count = collections.Counter((e["service"], e["name"]) for e in recorded)
# Victories of levels 16 to 20 close with an interstitial; the battle screen shows the banner from level 5.
for service, name in (("progression", "ad_aa_Total_Event:ad_Total_Interstitial_Showed"),
                      ("app", "ad_Total_Interstitial_Showed"), ("attribution", "ad_Total_Interstitial_Showed")):
    assert count[(service, name)] == 5, (service, name, count[(service, name)])
assert count[("app", "ad_Interstitial_Count_5")] == 1
banners = sum(1 for e in recorded if e["service"] == "progression" and e["name"] == "ad"
              and e["values"]["type"] == "Banner")
assert banners >= 16, banners
assert count[("app", "ad_impression")] == count[("attribution", "ad_revenue")] >= 21
assert count[("app", "Total_Revenue")] >= 1 and count[("social", "purchase")] == count[("app", "Total_Revenue")]
ids = [e["id"] for e in recorded]
server = [e["id"] for e in stats["events"]]
assert len(ids) == len(set(ids))
assert sorted(server) == sorted(ids), f"{len(ids)} recorded, {len(server)} at the server"
print(f"levels delivery passed: {len(ids)} events, each once at the server ({stats['duplicates']} repeats dropped)")
PY
