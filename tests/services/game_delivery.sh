#!/usr/bin/env bash
# The game binary delivers its analytics events to a local server that is down for the first run: every
# event recorded in the analytics files arrives at the server exactly once by the end of the second run.
set -euo pipefail
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/delivery_server.sh"

# First run, server down: 75 s of game time (minutes 0 and 1, the first level started).
"$game" --headless --fixed-dt 0.25 --frames 300 --analytics-endpoint "$url" --data-dir "$work/data" >"$work/log1" 2>&1
grep -q "Analytics delivery of .* events failed" "$work/log1" || { echo "no failed delivery while the server was down"; exit 1; }

# Second run, server up.
server_up
# Short frames, so the run lasts long enough in real time for the batches to come back.
"$game" --headless --fixed-dt 0.05 --frames 600 --analytics-endpoint "$url" --data-dir "$work/data" >"$work/log2" 2>&1
server_stats "$work/stats.json"

python3 - "$work/data/analytics" "$work/stats.json" <<'PY'
import json, pathlib, sys
folder, stats = pathlib.Path(sys.argv[1]), json.load(open(sys.argv[2]))
recorded = []
for f in sorted(folder.glob("*.jsonl")):
    recorded += [json.loads(line) for line in f.read_text().splitlines() if line.strip()]
ids = [e["id"] for e in recorded]
server = [e["id"] for e in stats["events"]]
names = {e["name"] for e in recorded}
assert len(ids) == len(set(ids)), "an id was used twice"
assert sorted(server) == sorted(ids), f"{len(recorded)} recorded, {len(server)} at the server"
assert stats["duplicates"] == 0, stats["duplicates"]
for expected in ("minutes_thousand:0", "minutes_thousand:1", "minutes:1", "activate_app"):
    assert expected in names, expected
# The first launch goes straight into level 1; its start is counted although the services start beside it.
starts = [e for e in recorded if e["name"] == "progression" and e["values"]["status"] == "Start"]
assert any(e["values"]["progression01"] == "1" for e in starts), "level 1's start is missing"
print(f"game delivery passed: {len(ids)} events, each once at the server")
PY
