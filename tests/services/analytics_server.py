#!/usr/bin/env python3
"""A small analytics server for the delivery tests, on loopback and a port chosen by the system.

With --down it holds its port without taking connections (they are refused) until it reads the line "up".

It prints its port (the one given as its argument, else one the system picks) on the first line of standard output. POST /events takes a batch
({"schema": 1, "events": [{"id": ...}, ...]}) and keeps each event once by its id. How it answers is set
with POST /control {"mode": ...}:
  accept  answer 200 at once
  fail    answer 500 without keeping anything
  delay   keep the events, wait "delay" seconds, then answer 200
  hold    keep the events and answer only when the mode changes (a client may die meanwhile)
GET /stats gives {"unique": n, "received": n, "duplicates": n, "requests": n, "held": n, "events": [...]}.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

lock = threading.Condition()
state = {"mode": "accept", "delay": 0.0, "token": None}
seen = {}
order = []
counts = {"received": 0, "duplicates": 0, "requests": 0, "held": 0}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, code, body=b"{}"):
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def do_GET(self):
        if self.path != "/stats":
            return self.reply(404)
        with lock:
            stats = dict(counts, unique=len(order), events=[seen[i] for i in order], mode=state["mode"])
        self.reply(200, json.dumps(stats).encode())

    def do_POST(self):
        data = self.body()
        if self.path == "/control":
            with lock:
                state.update(json.loads(data))
                lock.notify_all()
            return self.reply(200)
        if self.path != "/events":
            return self.reply(404)
        with lock:
            counts["requests"] += 1
            mode = state["mode"]
            token = state["token"]
        if token and self.headers.get("Authorization") != "Bearer " + token:
            return self.reply(401)
        if mode == "fail":
            return self.reply(500)
        try:
            batch = json.loads(data)
            events = batch["events"]
        except (ValueError, KeyError, TypeError):
            return self.reply(400)
        with lock:
            for event in events:
                counts["received"] += 1
                if event["id"] in seen:
                    counts["duplicates"] += 1
                else:
                    seen[event["id"]] = event
                    order.append(event["id"])
        if mode == "delay":
            time.sleep(float(state["delay"]))
        elif mode == "hold":
            with lock:
                counts["held"] += 1
                lock.wait_for(lambda: state["mode"] != "hold")
        try:
            self.reply(200, json.dumps({"accepted": len(events)}).encode())
        except OSError:
            pass  # the client has gone


def main():
    args = [a for a in sys.argv[1:] if a != "--down"]
    down = "--down" in sys.argv[1:]
    port = int(args[0]) if args else 0
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler, bind_and_activate=False)
    server.daemon_threads = True
    server.allow_reuse_address = True
    server.server_bind()
    up = threading.Event()
    if not down:
        server.server_activate()
        up.set()
    # The port is printed once it behaves as asked: taking connections, or held and refusing them.
    print(server.server_address[1], flush=True)

    # The test writes "up" to bring a held port into service, and closes our standard input when it is
    # done: stop then, whatever happens to the test.
    def watch_input():
        for line in sys.stdin:
            if line.strip() == "up":
                up.set()
        up.set()
        stopping.set()

    stopping = threading.Event()
    threading.Thread(target=watch_input, daemon=True).start()
    up.wait()
    if stopping.is_set():
        return
    if down:
        server.server_activate()
    threading.Thread(target=lambda: (stopping.wait(), server.shutdown()), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
