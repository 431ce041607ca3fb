# Sourced by the delivery tests: a work folder removed on exit, and the local analytics server started down.
# It holds its port from the start but refuses connections until `server_up`; `server_stats FILE` saves
# what it received.
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/in"
python3 "$here/analytics_server.py" --down <"$work/in" >"$work/port" &
server_pid=$!
exec 7>"$work/in"  # the server runs while this stays open
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -1 "$work/port")"
url="http://127.0.0.1:$port/events"

server_up() { echo up >&7; }
server_stats() {
  python3 -c "import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())" \
    "http://127.0.0.1:$port/stats" >"$1"
}
