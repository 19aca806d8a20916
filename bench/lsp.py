#!/usr/bin/env python3
"""The editor server's speed and memory: a model of 10,000 lines or more opened in modasp --lsp,
then edited again and again as an editor does (the whole text after each change), each change
timed from the moment its message is written to the moment its diagnostics arrive, and the
server's resident memory read after the first changes and after the last.

    python3 bench/lsp.py [--modasp PATH] [--lines N] [--changes K]

Needs a built modasp (build/modasp by default) and Linux's /proc for the memory. The target: the
diagnostics of a 10,000-line model in under 100 ms after a change, and no memory that grows with
the number of changes.
"""
import argparse
import json
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402


def model_of(lines):
    """A generated rules-heavy model with at least this many lines (the smallest size that has them)."""
    low, high = 1000, 400 * lines
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "model.ma")
        while low < high:
            size = (low + high) // 2
            generate.generate("rules", size, path)
            with open(path) as f:
                text = f.read()
            if text.count("\n") >= lines:
                high = size
            else:
                low = size + 1
        generate.generate("rules", high, path)
        with open(path) as f:
            return f.read()


class Server:
    def __init__(self, binary):
        self.p = subprocess.Popen([binary, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.buffer = b""

    def send(self, message):
        body = json.dumps(message).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def read(self):
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                length = int(self.buffer[:end].split(b": ")[1])
                if len(self.buffer) >= end + 4 + length:
                    body = self.buffer[end + 4:end + 4 + length]
                    self.buffer = self.buffer[end + 4 + length:]
                    return json.loads(body)
            select.select([self.p.stdout], [], [])
            chunk = os.read(self.p.stdout.fileno(), 1 << 20)
            if not chunk:
                raise SystemExit("the server ended")
            self.buffer += chunk

    def diagnostics_of(self, version):
        while True:
            m = self.read()
            if m.get("method") == "textDocument/publishDiagnostics" and m["params"].get("version") == version:
                return m["params"]["diagnostics"]

    def rss_kb(self):
        with open("/proc/%d/status" % self.p.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--modasp", default=os.path.join(os.path.dirname(__file__), "..", "build", "modasp"))
    ap.add_argument("--lines", type=int, default=10000)
    ap.add_argument("--changes", type=int, default=300)
    args = ap.parse_args()

    text = model_of(args.lines)
    lines = text.split("\n")
    s = Server(args.modasp)
    s.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
    s.read()
    s.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    uri = "file:///bench/model.ma"
    start = time.perf_counter()
    s.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
            "params": {"textDocument": {"uri": uri, "languageId": "modasp", "version": 1, "text": text}}})
    first = s.diagnostics_of(1)
    opened = time.perf_counter() - start

    # Each change types into one line and takes it out again: a typo in the middle of the model, then
    # the model as it was, then the typo on another line, and so on.
    times, rss = [], {}
    middle = len(lines) // 2
    for k in range(args.changes):
        edited = list(lines)
        if k % 2 == 0:
            at = (middle + 37 * k) % len(lines)
            edited[at] = "colr(X) <- " + edited[at] if edited[at].strip() else "colr."
        version = k + 2
        start = time.perf_counter()
        s.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                "params": {"textDocument": {"uri": uri, "version": version},
                           "contentChanges": [{"text": "\n".join(edited)}]}})
        s.diagnostics_of(version)
        times.append(time.perf_counter() - start)
        if k + 1 in (10, args.changes // 2, args.changes):
            rss[k + 1] = s.rss_kb()
    s.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    s.read()
    s.send({"jsonrpc": "2.0", "method": "exit"})
    s.p.wait()

    ms = sorted(t * 1000 for t in times)
    print("model: %d lines, %d bytes, %d diagnostics when opened (%.1f ms)"
          % (text.count("\n"), len(text.encode()), len(first), opened * 1000))
    print("after a change, %d changes: median %.1f ms, 90th percentile %.1f ms, slowest %.1f ms"
          % (len(ms), statistics.median(ms), ms[int(len(ms) * 0.9) - 1], ms[-1]))
    print("resident memory after " + ", ".join("%d changes: %.1f MB" % (k, v / 1024) for k, v in sorted(rss.items())))
    target = statistics.median(ms) < 100 and ms[int(len(ms) * 0.9) - 1] < 100
    print("target (under 100 ms after a change): %s" % ("met" if target else "missed"))
    return 0 if target else 1


if __name__ == "__main__":
    sys.exit(main())
