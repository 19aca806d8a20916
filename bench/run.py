#!/usr/bin/env python3
"""Benchmark modasp on generated models of every shape and size.

    python3 bench/run.py                      # everything: 1, 10, 100 MB and N = 10^4, 10^5, 10^6
    python3 bench/run.py --quick              # 1 and 10 MB, N = 10^4 and 10^5
    python3 bench/run.py --shapes rules,minus --sizes 1,10 --depths 1e4

It builds a release binary (unless --modasp is given), generates the inputs (cached in the build folder,
regenerated when bench/generate.py changes), checks that each one translates with status 0, no message
on standard error and no error line on standard output, then times modasp and `wc -w` on the same file
(best of --runs runs each, more for very short runs; output to /dev/null; LC_ALL=C for both; every run
pinned to one core, --cpu), and reports wall time, MB/s, peak RSS of the child, RSS/input, output size
and the time ratio to `wc -w`, then the same input with --clingo and with --check.
The table goes to standard output and to bench/results.md; the plot to bench/results.png (gnuplot).
MB means 10^6 bytes throughout.
"""

import argparse
import datetime
import hashlib
import os
import platform
import re
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import generate  # noqa: E402
import split  # noqa: E402

MB = 10 ** 6
ERROR_LINE = re.compile(rb"(?m)^[0-9]+: (?:syntax error|Invalid token |memory exhausted|integer out of range) at ")
TARGET_LINEAR = 1.25
TARGET_WC = 4.0
TARGET_FLOOR = 1.5          # rules-heavy model over the same grammar and scanner with no actions
TARGET_RSS_SLACK = 16 * MB  # peak RSS at most output + input + this
TARGET_RSS_CONSTANTS = 5.0  # the constants shape, whose output is about 4x its input: RSS/input
TARGET_NEST_BYTES = 40      # nesting shapes: peak RSS per level
TARGET_CLINGO_TIME = 1.5    # --clingo (default warnings) over the default mode, rules-clingo
TARGET_CLINGO_RSS = 3.0     # --clingo peak RSS over the input, rules-clingo
TARGET_CHECK_TIME = 1.5     # --check over the default mode, rules-clingo
TARGET_CHECK_RSS = 2.0      # --check peak RSS over the input, rules-clingo
TARGET_STATEMENT_RSS = 4.0  # --clingo and --check peak RSS over the input, one huge statement
STATEMENT_SHAPES = ("objects", "conjunction")


def parse_list(text, conv):
    return [conv(x) for x in text.split(",") if x.strip()]


def depth_value(text):
    return int(float(text))


def machine_info():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = "unknown"
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    mem = "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
                    break
    except OSError:
        pass
    return {"cpu": cpu, "nproc": os.cpu_count(), "mem": mem, "kernel": platform.release()}


def git_describe():
    try:
        rev = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", "HEAD"], capture_output=True,
                             text=True, check=True).stdout.strip()
        # The results that this run writes do not count as a change to what was measured.
        dirty = subprocess.run(["git", "-C", REPO, "status", "--porcelain", "--untracked-files=no", "--",
                                ".", ":!bench/results.md", ":!bench/results.png"],
                               capture_output=True, text=True).stdout.strip()
        return rev + (" with uncommitted changes" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def shown_path(path):
    """A path as it may appear in the committed results: relative to the checkout, or just its name."""
    full = os.path.abspath(path)
    if full.startswith(REPO + os.sep):
        return os.path.relpath(full, REPO)
    return os.path.basename(full)


def build(build_dir, jobs):
    jobs = str(jobs)
    subprocess.run(["cmake", "-S", REPO, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DMODASP_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j" + jobs], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "modasp")


def generator_hash():
    with open(os.path.join(HERE, "generate.py"), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:10]


def input_file(inputs, shape, size, seed):
    tag = "%gMB" % (size / MB) if shape in generate.BYTE_SHAPES else "N%d" % size
    path = os.path.join(inputs, "%s-%s-%s-s%d.ma" % (shape, tag, generator_hash(), seed))
    if not os.path.exists(path):
        tmp = path + ".tmp"
        t0 = time.perf_counter()
        generate.generate(shape, size, tmp, seed)
        os.replace(tmp, path)
        log("  generated %s (%.1f MB) in %.1f s" % (os.path.basename(path), os.path.getsize(path) / MB,
                                                     time.perf_counter() - t0))
    return path


def log(msg):
    print(msg, file=sys.stderr, flush=True)


ENV = dict(os.environ, LC_ALL="C")
GNU_TIME = "/usr/bin/time"


def set_memory_limit(gb):
    """Limit the address space of this process and so of every child it starts (0: no limit)."""
    if gb > 0:
        limit = int(gb * 2 ** 30)
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        if hard != resource.RLIM_INFINITY:
            limit = min(limit, hard)
        resource.setrlimit(resource.RLIMIT_AS, (limit, hard))


def run_once(cmd, timeout):
    """Run cmd once, output to /dev/null; return (wall seconds, exit status, timed out)."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=ENV)
    # A blocking wait: waiting with a timeout polls, in steps of up to 50 ms, which rounds short runs.
    killed = []
    timer = threading.Timer(timeout, lambda: (killed.append(True), proc.kill()))
    timer.start()
    rc = proc.wait()
    wall = time.perf_counter() - t0
    timer.cancel()
    if killed:
        return None, None, True
    return wall, rc, False


def best_of(cmd, runs, timeout, ok=(0,)):
    """Best wall time over at least `runs` runs (up to 20 while they add up to less than a second);
    an exit status outside `ok` is a failure."""
    times = []
    while True:
        wall, rc, timed_out = run_once(cmd, timeout)
        if timed_out:
            return None, "timeout after %g s" % timeout
        if rc not in ok:
            return None, "status %d" % rc
        times.append(wall)
        if len(times) >= runs and (sum(times) >= 1.0 or len(times) >= 20):
            return min(times), None


def peak_rss(cmd, timeout, ok=(0,)):
    """Peak resident set of cmd in bytes, as GNU time reports it for its own child.

    The child is started by GNU time, not by this process, because the peak that the kernel reports
    for a process includes the resident set of the process that started it, up to its exec."""
    with tempfile.NamedTemporaryFile("r") as out:
        proc = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", out.name] + cmd, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=ENV)
        try:
            rc = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return None, "timeout after %g s" % timeout
        text = out.read().strip().splitlines()
    if rc not in ok:
        return None, "status %d" % rc
    return int(text[-1]) * 1024, None


def time_and_rss(cmd, args, ok=(0,)):
    """(best time, peak RSS, None), or (None, None, problem)."""
    t, problem = best_of(cmd, args.runs, args.timeout, ok)
    if not problem:
        rss, problem = peak_rss(cmd, args.timeout, ok)
    return (None, None, problem) if problem else (t, rss, None)


def check_translation(modasp, path, timeout):
    """Translate once through a pipe; return (output bytes, problem or None)."""
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([modasp, path], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                                env=ENV)
        timer = threading.Timer(timeout, proc.kill)
        timer.start()
        size = 0
        tail = b""
        found = None
        while True:
            chunk = proc.stdout.read(1 << 20)
            if not chunk:
                break
            size += len(chunk)
            if found is None:
                m = ERROR_LINE.search(tail + chunk)
                if m:
                    buf = tail + chunk
                    end = buf.find(b"\n", m.start())
                    found = buf[m.start():end if end >= 0 else m.start() + 200][:200]
            tail = chunk[-300:]
        rc = proc.wait()
        timer.cancel()
        err.seek(0)
        errtext = err.read(500)
    if rc != 0:
        return size, "exit status %d%s" % (rc, (": " + errtext.decode(errors="replace").strip()) if errtext else "")
    if errtext:
        return size, "standard error: " + errtext.decode(errors="replace").strip()
    if found is not None:
        return size, "error line: " + found.decode(errors="replace")
    return size, None


def measure(modasp, shape, size, path, args):
    in_bytes = os.path.getsize(path)
    row = {"shape": shape, "size": size, "in_bytes": in_bytes, "problem": None}
    out_bytes, problem = check_translation(modasp, path, args.timeout)
    row["out_bytes"] = out_bytes
    if problem:
        row["problem"] = problem
        return row
    with open(path, "rb") as f:  # warm the page cache before timing
        while f.read(1 << 24):
            pass
    wc_time, wc_problem = best_of(["wc", "-w", path], args.runs, args.timeout)
    t, rss, problem = time_and_rss([modasp, path], args)
    floor, floor_problem = best_of([args.floor, path], args.runs, args.timeout) if args.floor else (None, "not built")
    if problem:
        row["problem"] = problem
        return row
    row.update(time=t, rss=rss, wc=wc_time if not wc_problem else None, floor=None if floor_problem else floor,
               floor_problem=floor_problem)
    # The same input in clingo mode, with its default warnings (to /dev/null) and with none.
    row["clingo_time"], row["clingo_rss"], row["clingo_problem"] = time_and_rss([modasp, "--clingo", path], args)
    if row["clingo_time"]:
        row["quiet_time"], _ = best_of([modasp, "--clingo", "--warn=none", path], args.runs, args.timeout)
    # Checked only: a model with warnings ends with status 1, which is no failure here.
    row["check_time"], row["check_rss"], row["check_problem"] = time_and_rss([modasp, "--check", path], args,
                                                                             ok=(0, 1))
    return row


def size_label(row):
    if row["shape"] in generate.BYTE_SHAPES:
        return "%g MB" % (row["size"] / MB)
    n = row["size"]
    e = len(str(n)) - 1
    return "N=10^%d" % e if n == 10 ** e else "N=%d" % n


def fmt(x, digits=2):
    if x is None:
        return "-"
    if x == 0:
        return "0"
    if abs(x) >= 100:
        return "%.0f" % x
    if abs(x) >= 10:
        return "%.1f" % x
    return "%.*f" % (digits, x) if abs(x) >= 0.01 else "%.2g" % x


COLUMNS = ["shape", "size", "input MB", "time s", "MB/s", "peak RSS MB", "RSS/input", "output MB",
           "wc -w s", "time/wc", "no-action parse s", "time/parse", "--clingo s", "--clingo/default",
           "--clingo RSS/input", "--clingo --warn=none s", "--check s", "--check/default", "--check RSS/input"]


def mode_cells(r, mode):
    """Time, time over the default mode and RSS/input of --clingo or --check on the row's input."""
    t = r.get(mode + "_time")
    if t:
        return [fmt(t, 3), fmt(t / r["time"]), fmt(r[mode + "_rss"] / r["in_bytes"])]
    problem = r.get(mode + "_problem")
    return [("refused: " if problem == "status 1" else "FAILED: ") + str(problem), "", ""]


def table_rows(rows):
    out = []
    for r in rows:
        in_mb = r["in_bytes"] / MB
        if r["problem"]:
            out.append([r["shape"], size_label(r), fmt(in_mb), "FAILED: " + r["problem"]] + [""] * (len(COLUMNS) - 4))
            continue
        out.append([r["shape"], size_label(r), fmt(in_mb), fmt(r["time"], 3), fmt(in_mb / r["time"]),
                    fmt(r["rss"] / MB), fmt(r["rss"] / r["in_bytes"]), fmt(r["out_bytes"] / MB),
                    fmt(r["wc"], 3), fmt(r["time"] / r["wc"]) if r["wc"] else "-",
                    fmt(r["floor"], 3), fmt(r["time"] / r["floor"]) if r["floor"] else "-"] +
                   mode_cells(r, "clingo") + [fmt(r.get("quiet_time"), 3)] + mode_cells(r, "check"))
    return out


def linearity(rows, shapes):
    """Per shape: time per input byte and RSS per input byte at the largest size over the smallest,
    and the largest growth of time per byte between two neighbouring sizes."""
    result = []
    for shape in shapes:
        good = sorted((r for r in rows if r["shape"] == shape and not r["problem"]), key=lambda r: r["size"])
        if len(good) < 2:
            continue
        per = [r["time"] / r["in_bytes"] for r in good]
        lo, hi = good[0], good[-1]
        t_ratio = per[-1] / per[0]
        m_ratio = (hi["rss"] / hi["in_bytes"]) / (lo["rss"] / lo["in_bytes"])
        step = max(range(1, len(good)), key=lambda i: per[i] / per[i - 1])
        worst = (per[step] / per[step - 1], size_label(good[step - 1]), size_label(good[step]))
        result.append((shape, size_label(lo), size_label(hi), t_ratio, m_ratio, worst))
    return result


def targets(rows, lin):
    """The performance targets that this run can judge."""
    checks = []
    for shape, lo, hi, t_ratio, _, _ in lin:
        checks.append(("linear time, %s (%s over %s)" % (shape, hi, lo), t_ratio, TARGET_LINEAR, "x"))
    for r in rows:
        if r["problem"]:
            checks.append(("translates: %s %s" % (r["shape"], size_label(r)), None, None,
                           "FAILED (%s)" % r["problem"]))
    for shape in ("rules", "rules-clingo"):
        big = largest(rows, shape)
        if not big:
            continue
        if shape == "rules" and big["wc"]:
            checks.append(("rules %s at most 4x wc -w" % size_label(big), big["time"] / big["wc"], TARGET_WC, "x"))
        name = "%s %s at most 1.5x the parse with no actions" % (shape, size_label(big))
        if big["floor"]:
            checks.append((name, big["time"] / big["floor"], TARGET_FLOOR, "x"))
        else:
            checks.append((name, None, None, "not measured (the parse with no actions: %s)" % big["floor_problem"]))
    for r in rows:
        if r["problem"]:
            continue
        if r["shape"] == "constants" and r["size"] >= 100 * MB:
            checks.append(("peak RSS at most 5x input, constants %s" % size_label(r),
                           r["rss"] / r["in_bytes"], TARGET_RSS_CONSTANTS, "x"))
        elif r["shape"] in generate.BYTE_SHAPES and r["size"] >= 100 * MB:
            # Measured in MB over the allowance, so that the limit reads as a number too.
            allowance = r["out_bytes"] + r["in_bytes"] + TARGET_RSS_SLACK
            checks.append(("peak RSS at most output + input + 16 MB (%.0f MB), %s %s" % (
                allowance / MB, r["shape"], size_label(r)), r["rss"] / MB, allowance / MB, " MB"))
        elif r["shape"] not in generate.BYTE_SHAPES and r["size"] >= 10 ** 6:
            checks.append(("peak RSS at most 40 bytes per level, %s %s" % (r["shape"], size_label(r)),
                           r["rss"] / r["size"], TARGET_NEST_BYTES, " B"))
    for shape in sorted({r["shape"] for r in rows}):
        good = sorted((r for r in rows if r["shape"] == shape and not r["problem"] and r.get("clingo_time")),
                      key=lambda r: r["size"])
        if len(good) >= 2:
            per = [r["clingo_time"] / r["in_bytes"] for r in good]
            checks.append(("--clingo linear time, %s (%s over %s)" % (shape, size_label(good[-1]),
                                                                     size_label(good[0])),
                           per[-1] / per[0], TARGET_LINEAR, "x"))
    big = largest(rows, "rules-clingo")
    if big:
        checks.append(mode_target(big, "clingo", "time", TARGET_CLINGO_TIME))
        checks.append(mode_target(big, "clingo", "rss", TARGET_CLINGO_RSS))
        checks.append(mode_target(big, "check", "time", TARGET_CHECK_TIME))
        checks.append(mode_target(big, "check", "rss", TARGET_CHECK_RSS))
    for shape in STATEMENT_SHAPES:
        big = largest(rows, shape)
        if big:
            checks.append(mode_target(big, "clingo", "rss", TARGET_STATEMENT_RSS))
            checks.append(mode_target(big, "check", "rss", TARGET_STATEMENT_RSS))
    return checks


def largest(rows, shape):
    good = [r for r in rows if r["shape"] == shape and not r["problem"]]
    return max(good, key=lambda r: r["size"]) if good else None


def mode_target(r, mode, what, limit):
    """A target on --clingo or --check at row r: its time over the default mode's, or its RSS over the input."""
    name = "--clingo (default warnings)" if mode == "clingo" else "--check"
    name += (" at most %gx the default mode's time" if what == "time" else " peak RSS at most %gx input") % limit
    name += ", %s %s" % (r["shape"], size_label(r))
    t = r[mode + "_time"]
    if t is None:
        return name, None, None, ("refused (%s)" if r[mode + "_problem"] == "status 1" else "FAILED (%s)") % \
            r[mode + "_problem"]
    return name, t / r["time"] if what == "time" else r[mode + "_rss"] / r["in_bytes"], limit, "x"


def markdown_table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join(" --- " for _ in header) + "|"]
    for row in rows:
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def text_table(header, rows):
    widths = [max(len(str(x)) for x in col) for col in zip(header, *rows)]
    lines = ["  ".join(str(x).ljust(w) for x, w in zip(header, widths)).rstrip()]
    lines.append("  ".join("-" * w for w in widths))
    for row in rows:
        lines.append("  ".join(str(x).ljust(w) for x, w in zip(row, widths)).rstrip())
    return "\n".join(lines)


def check_rows(checks):
    out = []
    for name, value, limit, unit in checks:
        if value is None:  # not measured: the unit says why
            out.append([name, "-", "-", unit])
        else:
            out.append([name, fmt(value) + unit, fmt(limit) + unit, "met" if value <= limit else "NOT met"])
    return out


def plot(rows, shapes, png, workdir):
    gnuplot = shutil.which("gnuplot")
    if not gnuplot:
        log("gnuplot not found (apt-get install gnuplot-nox): no plot drawn")
        return False
    data = os.path.join(workdir, "bench.dat")
    plotted = []
    with open(data, "w") as f:
        for shape in shapes:
            good = sorted((r for r in rows if r["shape"] == shape and not r["problem"]), key=lambda r: r["size"])
            if not good:
                continue
            f.write("# %s\n" % shape)
            for r in good:
                in_mb = r["in_bytes"] / MB
                f.write("%.6g %.6g %.6g %.6g %.6g %.6g\n" % (in_mb, r["time"], r["rss"] / MB, r["time"] / in_mb,
                                                             r["rss"] / r["in_bytes"], r["wc"] or 0))
            f.write("\n\n")
            plotted.append(shape)
    if not plotted:
        return False

    def lines(col, titled=True):
        return ", ".join("'%s' index %d using 1:%d with linespoints ls %d %s"
                         % (data, i, col, i + 1, ("title '%s'" % s) if titled else "notitle")
                         for i, s in enumerate(plotted))

    wc_line = ""
    if "rules" in plotted:
        wc_line = ", '%s' index %d using 1:6 with lines ls 20 title 'rules: wc -w'" % (data, plotted.index("rules"))
    script = """
set terminal pngcairo size 1400,1000 enhanced font 'DejaVu Sans,11'
set output '%(png)s'
set multiplot layout 2,2 title 'modasp: time and memory against input size (log scales)' font ',14'
set logscale xy
set grid
set key top left font ',9'
set xlabel 'input size (MB)'
set style line 1 lc rgb '#1f77b4' lw 2 pt 7
set style line 2 lc rgb '#ff7f0e' lw 2 pt 5
set style line 3 lc rgb '#2ca02c' lw 2 pt 9
set style line 4 lc rgb '#d62728' lw 2 pt 11
set style line 5 lc rgb '#9467bd' lw 2 pt 13
set style line 6 lc rgb '#8c564b' lw 2 pt 4 ps 1.6 dt 2
set style line 7 lc rgb '#e377c2' lw 2 pt 6
set style line 8 lc rgb '#7f7f7f' lw 2 pt 8
set style line 20 lc rgb '#000000' lw 1 dt 2
set title 'wall time'
set ylabel 'seconds'
plot %(time)s%(wc)s
unset key
set title 'peak RSS'
set ylabel 'MB'
plot %(rss)s
set title 'time per MB of input (flat = linear)'
set ylabel 'seconds per MB'
plot %(tpm)s
set title 'peak RSS / input size (target at 100 MB: (output + input + 16 MB) / input, about 2; constants 5)'
set ylabel 'ratio'
set key bottom left font ',9'
plot %(ratio)s, 2 with lines ls 20 title 'about 2x'
unset multiplot
""" % {"png": png, "time": lines(2), "wc": wc_line, "rss": lines(3), "tpm": lines(4), "ratio": lines(5, False)}
    gp = os.path.join(workdir, "bench.gp")
    with open(gp, "w") as f:
        f.write(script)
    res = subprocess.run([gnuplot, gp], capture_output=True, text=True)
    if res.returncode != 0:
        log("gnuplot failed: " + res.stderr.strip())
        return False
    return True


def command_line(argv):
    out = ["python3", "bench/run.py"]
    for a in argv:
        out.append(shown_path(a) if os.path.isabs(a) else a)
    return " ".join(shlex.quote(x) for x in out)


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--shapes", default=",".join(generate.SHAPES),
                    help="comma-separated shapes (default: all): " + ", ".join(generate.SHAPES))
    ap.add_argument("--sizes", default="1,10,100", help="sizes in MB of the byte-sized shapes (default 1,10,100)")
    ap.add_argument("--depths", default="1e4,1e5,1e6", help="N of the nesting shapes (default 1e4,1e5,1e6)")
    ap.add_argument("--quick", action="store_true", help="sizes 1,10 and depths 1e4,1e5 unless given")
    ap.add_argument("--runs", type=int, default=3, help="timed runs per command, best taken (default 3)")
    ap.add_argument("--modasp", help="binary to measure (default: build one in --build-dir)")
    ap.add_argument("--build-dir", default=os.path.join(REPO, "build-bench"), help="release build folder")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                    help="parallel jobs of the release build (default: every CPU; fewer on a shared machine)")
    ap.add_argument("--inputs", help="folder for the generated inputs (default: BUILD_DIR/bench-inputs)")
    ap.add_argument("--seed", type=int, default=generate.DEFAULT_SEED)
    ap.add_argument("--png", default=os.path.join(HERE, "results.png"), help="plot file (default bench/results.png)")
    ap.add_argument("--md", default=os.path.join(HERE, "results.md"), help="table file (default bench/results.md)")
    ap.add_argument("--timeout", type=float, default=900, help="seconds allowed per run (default 900)")
    ap.add_argument("--mem-limit-gb", type=float, default=16, help="address-space limit of the runs in GiB, 0 for none (default 16)")
    ap.add_argument("--cpu", type=int, default=2, help="the one core that every measured run is pinned to, "
                    "as taskset -c CPU does; -1: not pinned (default 2)")
    args = ap.parse_args(argv)

    if args.quick:
        if "--sizes" not in " ".join(argv):
            args.sizes = "1,10"
        if "--depths" not in " ".join(argv):
            args.depths = "1e4,1e5"
    shapes = parse_list(args.shapes, str)
    for s in shapes:
        if s not in generate.SHAPES:
            ap.error("unknown shape %r (known: %s)" % (s, ", ".join(generate.SHAPES)))
    sizes = [int(float(x) * MB) for x in args.sizes.split(",") if x.strip()]
    depths = parse_list(args.depths, depth_value)

    # The commit that is built: the checkout may move on while the run goes on.
    commit = git_describe()
    if args.modasp:
        modasp = os.path.abspath(args.modasp)
    else:
        log("building %s" % args.build_dir)
        modasp = os.path.abspath(build(args.build_dir, args.jobs))
    # The floor: the same grammar and scanner with no actions, built beside the release build.
    args.floor = None
    if os.path.exists(os.path.join(args.build_dir, "libmodasp.a")):
        log("building the parse with no actions")
        try:
            args.floor = os.path.join(split.build_variants(os.path.abspath(args.build_dir)), "parse_only")
        except subprocess.CalledProcessError:
            pass
    if not args.floor:
        log("bench/split.py built no parse with no actions from %s: it is not timed" % shown_path(args.build_dir))
    inputs = os.path.abspath(args.inputs or os.path.join(args.build_dir, "bench-inputs"))
    os.makedirs(inputs, exist_ok=True)
    if not os.access(GNU_TIME, os.X_OK):
        ap.error("%s is needed for the peak RSS (apt-get install time)" % GNU_TIME)
    set_memory_limit(args.mem_limit_gb)
    if args.cpu >= 0:
        if args.cpu not in os.sched_getaffinity(0):
            ap.error("--cpu %d: not a core this process may run on" % args.cpu)
        # After the builds: every run from here on inherits it, GNU time's child too.
        os.sched_setaffinity(0, {args.cpu})
        log("every run pinned to CPU %d" % args.cpu)

    rows = []
    for shape in shapes:
        for size in (sizes if shape in generate.BYTE_SHAPES else depths):
            r_label = size_label({"shape": shape, "size": size})
            log("%s %s" % (shape, r_label))
            path = input_file(inputs, shape, size, args.seed)
            row = measure(modasp, shape, size, path, args)
            rows.append(row)
            if row["problem"]:
                log("  FAILED: " + row["problem"])
            else:
                log("  %.3f s, %.1f MB/s, peak RSS %.1f MB, %.2fx wc -w" % (
                    row["time"], row["in_bytes"] / MB / row["time"], row["rss"] / MB,
                    row["time"] / row["wc"] if row["wc"] else float("nan")))

    body = table_rows(rows)
    lin = linearity(rows, shapes)
    lin_rows = [[s, lo, hi, fmt(t) + "x", "%sx (%s to %s)" % (fmt(w[0]), w[1], w[2]), fmt(m) + "x"]
                for s, lo, hi, t, m, w in lin]
    lin_header = ["shape", "smallest", "largest", "time per MB, largest/smallest",
                  "worst step of time per MB", "RSS per MB, largest/smallest"]
    checks = check_rows(targets(rows, lin))
    check_header = ["target", "measured", "limit", "verdict"]

    print(text_table(COLUMNS, body))
    print()
    print(text_table(lin_header, lin_rows))
    print()
    print(text_table(check_header, checks))

    info = machine_info()
    with tempfile.TemporaryDirectory() as work:
        drew = plot(rows, shapes, os.path.abspath(args.png), work)
    md = []
    md.append("# Benchmark results\n")
    md.append("Command: `%s`  " % command_line(argv))
    md.append("Date: %s; commit %s  " % (datetime.date.today().isoformat(), commit))
    md.append("Machine: %s, %s logical CPUs, %s memory, Linux %s  " % (info["cpu"], info["nproc"], info["mem"],
                                                                       info["kernel"]))
    md.append("%s; times are wall-clock seconds, best of at least %d runs (more for runs under a second in "
              "total), output to /dev/null (standard error too), `LC_ALL=C`; peak RSS is modasp's maximum resident "
              "set as GNU time reports it, from one more run; `--clingo` with its default warnings, `--check` with "
              "status 0 or 1 (1: warnings); MB = 10^6 bytes.\n"
              % ("One core: every measured run pinned to CPU %d (as `taskset -c %d`)" % (args.cpu, args.cpu)
                 if args.cpu >= 0 else "Not pinned to a core", args.runs))
    md.append(markdown_table(COLUMNS, body) + "\n")
    md.append("Linearity (1.0 = perfectly linear; the RSS ratio at small sizes is dominated by the "
              "process's fixed footprint):\n")
    md.append(markdown_table(lin_header, lin_rows) + "\n")
    md.append("Targets:\n")
    md.append(markdown_table(check_header, checks) + "\n")
    if drew:
        png = os.path.abspath(args.png)
        md_dir = os.path.dirname(os.path.abspath(args.md))
        md.append("![time and memory against size](%s)\n" % os.path.relpath(png, md_dir))
    with open(args.md, "w") as f:
        f.write("\n".join(md))
    log("wrote %s%s" % (shown_path(args.md), (" and " + shown_path(args.png)) if drew else ""))
    return 1 if any(r["problem"] for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
