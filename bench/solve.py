#!/usr/bin/env python3
"""Benchmark of --solve: how soon the first answer set shows, and how much memory a run takes.

    python3 bench/solve.py --modasp build/modasp                  # the figures of bench/README.md
    python3 bench/solve.py --modasp build/modasp --baseline OTHER  # and the same for another build

The model has N boolean constants and no constraint, so 2^N answer sets (--solve=0). Two measures:

1. Latency of the first answer: the time from the start of the process to the line "Answer: 1" on
   its standard output, for `modasp --solve=0 MODEL` and for clingo's own text output on the same
   program (`clingo 0 --project PROGRAM`, the program printed by `modasp --clingo`); N = 17
   (131,072 answer sets); the median of --runs runs, and each run's total time.
2. Peak memory of modasp itself (VmHWM of its own process, read from /proc while it runs, clingo not
   counted) with N = 17 and N = 20 (1,048,576 answer sets), text and --json, output to /dev/null.
3. The cost of --consequences against --solve=0 on models whose answer sets can be listed (N = 12
   and N = 17, and the bundled graph colouring), the median wall time of --runs runs each, output to
   /dev/null; and the time --consequences takes on N = 40 (2^40 answer sets, which no listing ends).

3. --why on an answer of 10,000 atoms whose derivation is 10,000 deep, against --solve alone.

Needs clingo on the PATH; Linux (/proc).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def model(n):
    return (":- sorts s.\n:- objects 1..%d :: s.\n:- constants on(s) :: boolean.\n:- variables X :: s.\n"
            "on(X) = true <- not on(X) = false.\non(X) = false <- not on(X) = true.\n" % n)


def first_line_latency(argv, marker=b"Answer: 1"):
    """Seconds to the first line that starts with the marker, and to the end of the output."""
    start = time.monotonic()
    p = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
    first = None
    buffered = b""
    while True:
        chunk = p.stdout.read(1 << 16)
        if not chunk:
            break
        if first is None:
            buffered += chunk
            if marker in buffered:
                first = time.monotonic() - start
                buffered = b""
    p.wait()
    return first, time.monotonic() - start


def peak_rss(argv):
    """The largest VmHWM read from the process's /proc entry (kB), and its status."""
    p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while p.poll() is None:
        try:
            with open(f"/proc/{p.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except (FileNotFoundError, ProcessLookupError):
            pass
        time.sleep(0.01)
    return peak, p.returncode


def measure(modasp, work, runs, label):
    rows = []
    m17 = os.path.join(work, "m17.ma")
    m20 = os.path.join(work, "m20.ma")
    for path, n in ((m17, 17), (m20, 20)):
        with open(path, "w") as f:
            f.write(model(n))
    program = os.path.join(work, "m17.lp")
    with open(program, "w") as f:
        f.write(subprocess.run([modasp, "--clingo", "--warn=none", m17], capture_output=True, text=True,
                               check=True).stdout)
    ours = [first_line_latency([modasp, "--solve=0", m17]) for _ in range(runs)]
    theirs = [first_line_latency(["clingo", "0", "--project", program]) for _ in range(runs)]
    med = lambda xs, i: statistics.median(x[i] for x in xs)  # noqa: E731
    rows.append(f"{label}: first answer of 131072: modasp --solve=0 {med(ours, 0) * 1000:.1f} ms "
                f"(whole run {med(ours, 1):.2f} s); clingo text output {med(theirs, 0) * 1000:.1f} ms "
                f"(whole run {med(theirs, 1):.2f} s)")
    for path, count in ((m17, "131072"), (m20, "1048576")):
        for extra in ([], ["--json"]):
            kb, status = peak_rss([modasp, "--solve=0"] + extra + [path])
            rows.append(f"{label}: peak RSS of modasp, {count} answer sets{' --json' if extra else ''}: "
                        f"{kb / 1024:.1f} MB (status {status})")
    return rows + consequence_costs(modasp, work, runs, label)


def wall_time(argv, timeout=600):
    start = time.monotonic()
    status = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout).returncode
    return time.monotonic() - start, status


def consequence_costs(modasp, work, runs, label):
    rows = []
    paths = []
    for n in (12, 17, 40):
        path = os.path.join(work, f"c{n}.ma")
        with open(path, "w") as f:
            f.write(model(n))
        paths.append((path, f"2^{n} answer sets"))
    colouring = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "graph_colouring.ma")
    for path, what in paths[:2] + [(colouring, "graph_colouring.ma, 150 answer sets")]:
        listing = statistics.median(wall_time([modasp, "--solve=0", path])[0] for _ in range(runs))
        timed = [wall_time([modasp, "--solve", "--consequences", path]) for _ in range(runs)]
        cost = statistics.median(t for t, _ in timed)
        rows.append(f"{label}: {what}: --consequences {cost * 1000:.1f} ms (status {timed[0][1]}), "
                    f"--solve=0 {listing * 1000:.1f} ms: {cost / listing:.2f}x")
    seconds, status = wall_time([modasp, "--solve", "--consequences", paths[2][0]])
    rows.append(f"{label}: {paths[2][1]}: --consequences {seconds * 1000:.1f} ms (status {status})")
    return rows


def why_cost(modasp, work, runs, label):
    """--why on an answer of 10,000 atoms, each derived from the one before it (a tree 10,000 deep),
    against the same --solve without it: the median whole run of --runs runs."""
    path = os.path.join(work, "chain.ma")
    with open(path, "w") as f:
        f.write(":- sorts s.\n:- objects 1..10000 :: s.\n:- constants r(s) :: boolean.\n"
                ":- variables X :: s.\nr(1).\nr(X) <- r(X - 1).\n")
    plain = statistics.median(first_line_latency([modasp, "-p", "--solve", path])[1] for _ in range(runs))
    why = statistics.median(first_line_latency([modasp, "-p", "--solve", "--why=r(10000)", path])[1]
                            for _ in range(runs))
    return [f"{label}: --why=r(10000) on an answer of 10000 atoms: {why:.2f} s (--solve alone {plain:.2f} s)"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--modasp", required=True)
    ap.add_argument("--baseline", help="another build of modasp, measured the same way")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="modasp-bench-solve-") as work:
        rows = measure(os.path.abspath(args.modasp), work, args.runs, "this build")
        rows += why_cost(os.path.abspath(args.modasp), work, args.runs, "this build")
        if args.baseline:
            rows += measure(os.path.abspath(args.baseline), work, args.runs, "baseline")
    print("\n".join(rows))


if __name__ == "__main__":
    sys.exit(main())
