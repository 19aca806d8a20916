#!/usr/bin/env python3
"""Differential check: two modasp binaries must print the same bytes in the default mode.

    python3 bench/differential.py                         # base built from HEAD, new from the checkout
    python3 bench/differential.py --base-rev HEAD~1       # base built from that commit
    python3 bench/differential.py --base OLD --new NEW    # two binaries already built
    python3 bench/differential.py --sizes 20k,1M --depths 100,10000 --seeds 1,2 -j 4

It is meant for refactorings: whatever the inside of the translator becomes, every model must give the
same standard output, standard error and exit status as before.

The binaries. With --base PATH that binary is the base; otherwise the commit --base-rev (default HEAD)
is checked out into a temporary git worktree under the build folder, built there (release, no tests),
its binary kept as BUILD/modasp-<commit> for later runs (--rebuild builds it again) and the worktree
removed. With --new PATH that binary is the new one; otherwise the checkout as it stands, uncommitted
edits included, is built into BUILD/new. BUILD is --build-dir (default build-differential/ at the top
of the checkout, which git ignores).

The models, written to BUILD/inputs/ (emptied first, kept afterwards to reproduce a difference):
every shape of bench/generate.py, the byte shapes at each of --sizes (default 20k and 200k bytes) and
the nesting shapes at each of --depths (default 100 and 3000 levels), each with every seed of --seeds
(default 1, 2, 3); every examples/*.ma; and the input of every golden case in tests/cases/*.cases
(--no-cases leaves them out). Models with the same bytes are run once.

The runs. Each model is translated by both binaries with each option set of --options (default: none,
-p, -t, -y, -a, -s, -p -t -y -a, -d, -dd), the file named as the argument, and also through standard
input with no options and with -p -t -y -a. The trace of -dd can grow with the square of the model
(nesting, long conjunctions), so -dd runs only on models of at most --dd-max bytes (default 20k). Runs have LC_ALL=C and the models'
folder as working directory; the two binaries of a run go side by side and their standard outputs are
compared as they arrive, so an output of any size takes little memory.

Each difference is reported with the model, the options, the stream, the first differing byte (its
offset, counted from 0, and its line), the bytes around it in both ("|" stands before the first byte
that differs), or the two exit statuses, and the command that reproduces it.
The last line sums up how many runs were compared. Exit status 0 when nothing differs, 1 when some run
differs (or timed out, --timeout seconds, default 120), 2 when the check could not be made (a build
failed, a binary is missing).

Python 3 standard library only; building needs git, cmake and what the translator itself needs.
"""

import argparse
import hashlib
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(REPO, "tests"))
sys.dont_write_bytecode = True
import generate  # noqa: E402

DEFAULT_OPTIONS = "none,-p,-t,-y,-a,-s,-p -t -y -a,-d,-dd"
STDIN_OPTIONS = ("", "-p -t -y -a")  # option sets also run with the model on standard input
BLOCK = 1 << 16     # bytes read from each standard output at a time
CONTEXT = 40        # bytes shown on each side of a first difference


class Failure(Exception):
    """The check cannot be made (a build failed, a binary is missing): exit status 2."""


def log(msg):
    print(msg, file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------------------------
# binaries


def cores():
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def run_quiet(cmd, what, cwd=None):
    """Run a build or git step; on failure, stop the check with its error lines (or its last lines)."""
    proc = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        # the compiler's first errors say more than the last lines of make
        shown = [l for l in lines if "error" in l.lower()][:20] or lines[-30:]
        raise Failure("%s failed (%s, status %d):\n%s" % (what, shlex.join(cmd), proc.returncode, "\n".join(shown)))
    return proc.stdout.decode("utf-8", "replace")


def cmake_build(source, build_dir, what):
    run_quiet(["cmake", "-S", source, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DMODASP_TESTS=OFF"],
              what + ": cmake configure")
    run_quiet(["cmake", "--build", build_dir, "-j%d" % cores()], what + ": cmake build")
    binary = os.path.join(build_dir, "modasp")
    if not os.access(binary, os.X_OK):
        raise Failure("%s: the build made no %s" % (what, binary))
    return binary


def build_base(rev, build, rebuild):
    """Build commit REV in a temporary worktree under BUILD; return the path of its kept binary."""
    commit = run_quiet(["git", "-C", REPO, "rev-parse", "--verify", rev + "^{commit}"],
                       "resolving --base-rev " + rev).strip()
    kept = os.path.join(build, "modasp-" + commit[:12])
    if os.access(kept, os.X_OK) and not rebuild:
        log("base: %s (%s), built before" % (rev, commit[:12]))
        return kept
    log("base: building %s (%s) in a worktree" % (rev, commit[:12]))
    holder = tempfile.mkdtemp(prefix="base-worktree-", dir=build)
    tree = os.path.join(holder, "src")
    try:
        run_quiet(["git", "-C", REPO, "worktree", "add", "--detach", tree, commit], "git worktree add")
        binary = cmake_build(tree, os.path.join(tree, "build"), "base " + rev)
        shutil.copy2(binary, kept + ".part")
        os.replace(kept + ".part", kept)
    finally:
        # also after a failed or interrupted "worktree add", which may have registered the tree
        subprocess.run(["git", "-C", REPO, "worktree", "remove", "--force", tree],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(holder, ignore_errors=True)
    return kept


def given_binary(path, flag):
    found = path if os.sep in path else (shutil.which(path) or path)
    if not (os.path.isfile(found) and os.access(found, os.X_OK)):
        raise Failure("%s %s: no such executable" % (flag, path))
    return os.path.abspath(found)


# ---------------------------------------------------------------------------------------------
# models


def parse_list(text, conv, flag):
    try:
        values = [conv(x) for x in text.split(",") if x.strip()]
    except ValueError as e:
        raise SystemExit("%s: %s" % (flag, e))
    if not values:
        raise SystemExit("%s: empty list" % flag)
    return values


def safe_name(text):
    return "".join(c if c.isalnum() or c in "-_." else "_" for c in text)


class Models:
    """The models in a folder, each written once however many ways it was reached."""

    def __init__(self, folder):
        self.folder = folder
        self.names = []
        self.seen = {}
        self.taken = set()

    def add(self, name, data):
        digest = hashlib.sha256(data).digest()
        if digest in self.seen:
            return
        stem = safe_name(name[:-3] if name.endswith(".ma") else name)
        name = stem + ".ma"
        k = 1
        while name in self.taken:
            k += 1
            name = "%s-%d.ma" % (stem, k)
        self.taken.add(name)
        self.seen[digest] = name
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)
        self.names.append(name)


def golden_inputs():
    """(name, bytes) for the input of each golden case, file or standard input alike."""
    try:
        import run_cases
    except ImportError as e:
        log("golden cases left out: %s" % e)
        return
    folder = os.path.join(REPO, "tests", "cases")
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(".cases"):
            continue
        try:
            cases = run_cases.parse(os.path.join(folder, entry))
        except (SystemExit, OSError, ValueError, KeyError) as e:
            log("golden cases of %s left out: %s" % (entry, e))
            continue
        for case in cases:
            for section, _flags, data in case["sections"]:
                if section in ("input", "stdin"):
                    yield "case-%s-%s" % (entry[:-len(".cases")], case["name"]), data


def make_models(folder, sizes, depths, seeds, with_cases):
    models = Models(folder)
    for shape in generate.SHAPES:
        amounts = sizes if shape in generate.BYTE_SHAPES else depths
        for amount in amounts:
            for seed in seeds:
                # generate.py writes its own file; the nesting shapes give the same bytes for every
                # seed, and Models keeps one of them
                path = os.path.join(folder, ".generated")
                generate.generate(shape, amount, path, seed)
                with open(path, "rb") as f:
                    models.add("%s-%d-s%d" % (shape, amount, seed), f.read())
                os.remove(path)
    examples = os.path.join(REPO, "examples")
    for entry in sorted(os.listdir(examples)):
        if entry.endswith(".ma"):
            with open(os.path.join(examples, entry), "rb") as f:
                models.add("example-" + entry, f.read())
    if with_cases:
        for name, data in golden_inputs():
            models.add(name, data)
    return models.names


# ---------------------------------------------------------------------------------------------
# runs


def first_difference(a, b):
    """Index of the first byte where a and b differ (len of the shorter when one is a prefix)."""
    lo, hi = 0, min(len(a), len(b))
    if a[:hi] == b[:hi]:
        return hi
    # a[:lo] == b[:lo] and a[:hi] != b[:hi]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if a[:mid] == b[:mid]:
            lo = mid
        else:
            hi = mid
    return lo


class StreamDiff:
    """Compares two byte streams fed block by block; keeps only what the report needs."""

    def __init__(self):
        self.size = [0, 0]
        self.tail = b""          # the last CONTEXT bytes before the current position (the same in both)
        self.lines = 0           # line feeds before the current position
        self.offset = None       # first differing offset, once found
        self.line = None
        self.before = b""
        self.after = [b"", b""]  # bytes from the first difference on, up to CONTEXT of each

    def feed(self, a, b):
        if self.offset is None:
            if a == b:
                self.lines += a.count(b"\n")
                self.tail = (self.tail + a)[-CONTEXT:]
            else:
                i = first_difference(a, b)
                self.offset = self.size[0] + i
                self.line = self.lines + a.count(b"\n", 0, i) + 1
                self.before = (self.tail + a[:i])[-CONTEXT:]
                self.after = [a[i:i + CONTEXT], b[i:i + CONTEXT]]
        else:
            for k, data in enumerate((a, b)):
                if len(self.after[k]) < CONTEXT:
                    self.after[k] += data[:CONTEXT - len(self.after[k])]
        self.size[0] += len(a)
        self.size[1] += len(b)

    def finish(self, a, b):
        """For streams held whole (standard error)."""
        self.feed(a, b)
        return self


def excerpt(data):
    return repr(data)[1:]  # b'...' -> '...'


class Run:
    def __init__(self, model, options, via):
        self.model = model
        self.options = options   # list of words
        self.via = via           # "file" or "stdin"

    def label(self):
        opts = " ".join(self.options) or "no options"
        how = "file argument" if self.via == "file" else "standard input"
        return "%s [%s] (%s)" % (self.model, opts, how)

    def command(self, binary):
        words = [binary] + self.options
        if self.via == "file":
            return shlex.join(words + [self.model])
        return shlex.join(words) + " < " + shlex.quote(self.model)


def status_text(code):
    return "killed by signal %d" % -code if code < 0 else "status %d" % code


def end(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except OSError:
        pass


def compare(run, base, new, folder, env, timeout):
    """Run both binaries on one model side by side; return the list of report lines (empty: same)."""
    procs = []
    inputs = []
    errs = []
    try:
        for binary in (base, new):
            if run.via == "stdin":
                stdin = open(os.path.join(folder, run.model), "rb")
                inputs.append(stdin)
                argv = [binary] + run.options
            else:
                stdin = subprocess.DEVNULL
                argv = [binary] + run.options + [run.model]
            err = tempfile.TemporaryFile()
            errs.append(err)
            # a session of its own, so that a timeout ends whatever the binary started too
            procs.append(subprocess.Popen(argv, cwd=folder, env=env, stdin=stdin, stdout=subprocess.PIPE,
                                          stderr=err, start_new_session=True))
        timed_out = []

        def kill():
            for which, p in zip(("base", "new"), procs):
                if p.poll() is None:
                    timed_out.append(which)
                    end(p)

        timer = threading.Timer(timeout, kill)
        timer.start()
        out = StreamDiff()
        try:
            while True:
                a = procs[0].stdout.read(BLOCK)
                b = procs[1].stdout.read(BLOCK)
                if not a and not b:
                    break
                out.feed(a, b)
            codes = [p.wait() for p in procs]
        finally:
            timer.cancel()
        stderr = []
        for err in errs:
            err.seek(0)
            stderr.append(err.read())
    finally:
        for p in procs:
            if p.poll() is None:
                end(p)
                p.wait()
            p.stdout.close()
        for f in inputs + errs:
            f.close()

    lines = []
    if timed_out:
        lines.append("  timed out after %g s: %s" % (timeout, " and ".join(timed_out)))
    for stream, diff in (("stdout", out), ("stderr", StreamDiff().finish(*stderr))):
        if diff.offset is None:
            continue
        lines.append("  %s differs at offset %d (line %d); sizes: base %d, new %d"
                     % (stream, diff.offset, diff.line, diff.size[0], diff.size[1]))
        before = excerpt(diff.before) if diff.before else "<start>"
        if diff.offset > len(diff.before):
            before = "..." + before
        for who, after in (("base:", diff.after[0]), ("new: ", diff.after[1])):
            lines.append("    %s %s|%s" % (who, before, excerpt(after) if after else "<end>"))
    if codes[0] != codes[1]:
        lines.append("  exit status differs: base %s, new %s" % (status_text(codes[0]), status_text(codes[1])))
    return lines


def option_sets(text):
    sets = []
    for item in text.split(","):
        item = item.strip()
        if item:
            sets.append([] if item == "none" else item.split())
    if not sets:
        raise SystemExit("--options: empty list")
    return sets


def plan(models, folder, sets, dd_max):
    runs = []
    sizes = {m: os.path.getsize(os.path.join(folder, m)) for m in models}
    for m in models:
        for opts in sets:
            if "-dd" in opts and sizes[m] > dd_max:
                continue
            runs.append(Run(m, opts, "file"))
            if " ".join(opts) in STDIN_OPTIONS:
                runs.append(Run(m, opts, "stdin"))
    # the longest runs first, so that the pool does not end on one of them
    runs.sort(key=lambda r: (-sizes[r.model] * (100 if "-dd" in r.options else 1)))
    return runs


# ---------------------------------------------------------------------------------------------


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", metavar="PATH", help="the base binary (default: built from --base-rev)")
    ap.add_argument("--base-rev", metavar="REV", default="HEAD",
                    help="commit to build the base from when --base is not given (default HEAD)")
    ap.add_argument("--new", metavar="PATH", help="the new binary (default: built from the checkout)")
    ap.add_argument("--build-dir", metavar="DIR", default=os.path.join(REPO, "build-differential"),
                    help="builds and models (default build-differential/ in the checkout)")
    ap.add_argument("--rebuild", action="store_true", help="build the base again even when kept")
    ap.add_argument("--sizes", default="20k,200k", help="sizes of the byte shapes (default 20k,200k)")
    ap.add_argument("--depths", default="100,3000", help="depths of the nesting shapes (default 100,3000)")
    ap.add_argument("--seeds", default="1,2,3", help="generator seeds (default 1,2,3)")
    ap.add_argument("--no-cases", action="store_true", help="leave out the inputs of the golden cases")
    ap.add_argument("--options", default=DEFAULT_OPTIONS,
                    help="comma-separated option sets, 'none' for no options, e.g. --options='none,-p -t,-dd' "
                         "(default %(default)s)")
    ap.add_argument("--dd-max", default="20k", help="largest model run with -dd, in bytes (default 20k)")
    ap.add_argument("-j", "--jobs", type=int, default=cores(),
                    help="runs at a time, two processes each (default: the number of cores)")
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds per run (default 120)")
    ap.add_argument("--max-shown", type=int, default=30, help="differing runs shown in full (default 30)")
    args = ap.parse_args(argv)

    sizes = parse_list(args.sizes, generate.parse_size, "--sizes")
    depths = parse_list(args.depths, generate.parse_size, "--depths")
    seeds = parse_list(args.seeds, int, "--seeds")
    sets = option_sets(args.options)
    try:
        dd_max = generate.parse_size(args.dd_max)
    except ValueError as e:
        raise SystemExit("--dd-max: %s" % e)

    start = time.monotonic()
    build = os.path.abspath(args.build_dir)
    os.makedirs(build, exist_ok=True)
    try:
        base = given_binary(args.base, "--base") if args.base else build_base(args.base_rev, build, args.rebuild)
        if args.new:
            new = given_binary(args.new, "--new")
        else:
            log("new: building the checkout")
            new = cmake_build(REPO, os.path.join(build, "new"), "new (the checkout)")
    except Failure as e:
        log("differential: %s" % e)
        if not args.new and str(e).startswith("new"):
            log("differential: --new PATH compares a binary built elsewhere")
        return 2

    folder = os.path.join(build, "inputs")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    models = make_models(folder, sizes, depths, seeds, not args.no_cases)
    runs = plan(models, folder, sets, dd_max)
    log("comparing %d runs on %d models (%d at a time): base %s, new %s"
        % (len(runs), len(models), args.jobs, base, new))

    env = dict(os.environ, LC_ALL="C")
    differing = 0
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [(r, pool.submit(compare, r, base, new, folder, env, args.timeout)) for r in runs]
        for r, future in futures:
            try:
                lines = future.result()
            except OSError as e:
                lines = ["  could not be run: %s" % e]
            if not lines:
                continue
            differing += 1
            if differing <= args.max_shown:
                print("DIFFERS %s" % r.label())
                print("\n".join(lines))
                print("  reproduce: cd %s && LC_ALL=C %s   (BINARY: base or new)"
                      % (shlex.quote(folder), r.command("BINARY")))
                sys.stdout.flush()
    if differing > args.max_shown:
        print("... and %d more differing runs" % (differing - args.max_shown))
    elapsed = time.monotonic() - start
    print("differential: %d runs compared on %d models, %s (%.1f s)"
          % (len(runs), len(models), "%d differ" % differing if differing else "no differences", elapsed))
    return 1 if differing else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        log("differential: interrupted")
        sys.exit(130)
