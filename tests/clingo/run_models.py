#!/usr/bin/env python3
"""Answer sets of modasp --clingo programs, computed by a real solver and compared with answer sets
worked out independently of the translator.

Usage:
    run_models.py --list                              one model name per line
    run_models.py MODASP SOLVER NAME [--work DIR]     exit 0 pass, 1 failure, 77 skipped

SOLVER is "clingo" (the clingo on PATH) or "wasm" (the npm package clingo-wasm, a later clingo
compiled to WebAssembly, run by node; installed with npm into DIR when missing). Each model is
translated with modasp --clingo, solved with `0 --project` (and `--eq=0` when the program holds
disjunctive rules: clingo 5.4 can lose answer sets of those), and its answer sets, each sorted, in
a sorted list, are compared with those of a brute force written below. Only answer sets are
compared: not the order, not standard error.
"""
import fcntl
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIP = 77
WASM_PACKAGE = "clingo-wasm@0.6.0"


# Brute forces: each returns the list of answer sets, each a set of atom texts.

def colourings(partial):
    nodes = range(1, 6)
    edges = [(1, 2), (2, 3), (3, 4), (4, 5), (5, 1), (1, 3)]
    colours = ["red", "green", "blue"]
    choices = colours + [None] if partial else colours
    sets = []
    for paint in itertools.product(choices, repeat=len(nodes)):
        p = dict(zip(nodes, paint))
        if any(p[x] is not None and p[x] == p[y] for x, y in edges):
            continue
        sets.append({f"paint({x},{c})" for x, c in p.items() if c is not None})
    return sets


def blocks_plans():
    blocks, locations, horizon = ["a", "b", "c"], ["a", "b", "c", "table"], 4
    start = {"a": "table", "b": "table", "c": "a"}
    goal = {"a": "b", "b": "c", "c": "table"}
    moves = [None] + [(b, l) for b in blocks for l in locations]

    def clear(state, x):
        return all(state[b] != x for b in blocks)

    sets = []
    for plan in itertools.product(moves, repeat=horizon):
        state, ok = dict(start), True
        for move in plan:
            if move is None:
                continue
            b, l = move
            if not clear(state, b) or b == l or (l != "table" and not clear(state, l)):
                ok = False
                break
            state[b] = l
        if not ok or state != goal:
            continue
        sets.append({f"move({b},{l},{t},{'true' if plan[t] == (b, l) else 'false'})"
                     for b in blocks for l in locations for t in range(horizon)})
    return sets


def schedules():
    jobs = {"j1": (3, 4), "j2": (2, 3), "j3": (2, 5)}  # length, deadline
    last, machines = 5, ["m1", "m2"]
    names = list(jobs)
    sets = []
    options = [(m, t) for m in machines for t in range(last + 1)]
    for choice in itertools.product(options, repeat=len(names)):
        plan = dict(zip(names, choice))
        if any(t + jobs[j][0] - 1 > last for j, (m, t) in plan.items()):
            continue
        if any(j != k and plan[j][0] == plan[k][0] and plan[j][1] <= plan[k][1] < plan[j][1] + jobs[j][0]
               for j in names for k in names):
            continue
        late = {j: plan[j][1] + jobs[j][0] > jobs[j][1] for j in names}
        if sum(late.values()) > 1:
            continue
        sets.append({f"start({j},{t})" for j, (m, t) in plan.items()}
                    | {f"runs_on({j},{m})" for j, (m, t) in plan.items()}
                    | {f"late({j},{'true' if late[j] else 'false'})" for j in names})
    return sets


def equilibrium_models(atoms, theory):
    """The answer sets of a propositional theory: the sets T whose (T, T) satisfies it in the logic
    of here-and-there while no (H, T) with H a proper subset of T does."""
    def holds(f, here, there):
        kind = f[0]
        if kind == "atom":
            return f[1] in here
        if kind == "false":
            return False
        if kind == "and":
            return holds(f[1], here, there) and holds(f[2], here, there)
        if kind == "or":
            return holds(f[1], here, there) or holds(f[2], here, there)
        # An implication holds here when it holds there too, and here it is read classically.
        return ((not holds(f[1], here, there) or holds(f[2], here, there))
                and (not holds(f[1], there, there) or holds(f[2], there, there)))

    def model(here, there):
        return all(holds(f, here, there) for f in theory)

    subsets = [frozenset(c) for n in range(len(atoms) + 1) for c in itertools.combinations(atoms, n)]
    return [t for t in subsets if model(t, t) and not any(h < t and model(h, t) for h in subsets)]


def connectives():
    a, b, c, d, e, f, g = (("atom", x) for x in "abcdefg")

    def neg(x):
        return ("imp", x, ("false",))

    def conj(x, y):
        return ("and", x, y)

    def disj(x, y):
        return ("or", x, y)

    def imp(x, y):
        return ("imp", x, y)

    theory = [disj(a, b),                        # a | b.
              imp(conj(a, neg(b)), c),            # c <- a & not b.
              imp(imp(a, c), d),                  # d <- (a -> c).
              imp(disj(neg(d), neg(b)), e),       # e <- ~d | -b.
              imp(f, g),                          # f -> g.
              imp(conj(e, neg(neg(a))), disj(f, g)),  # (f | g) <- e & not not a.
              imp(b, neg(conj(c, e))),            # not (c & e) <- b.
              imp(g, disj(d, neg(f)))]            # g -> (d | not f).
    return [{x + "(true)" for x in t} for t in equilibrium_models("abcdefg", theory)]


def features():
    sets = []
    for n in range(4):
        for chosen in itertools.combinations([1, 2, 3], n):
            p = {x: x in chosen for x in (1, 2, 3)}
            s = ((p[1] or p[2]) and (p[2] or p[3]) and (p[1] or p[3]) and (p[1] or p[2] or p[3])
                 and (p[3] or not p[1]) and (p[2] or not p[3]) and (p[1] or not p[2]))
            sets.append({f"p({x},true)" for x in chosen} | ({"r(true)"} if n < 2 else set())
                        | ({"s(true)"} if s else set()) | {f"extra({x})" for x in chosen if x > 1})
    return sets


MODELS_FOLDER = os.path.join("tests", "clingo", "models")
# name: (model file, modasp options, brute force)
MODELS = {
    "colouring": ("examples/colouring_choice.ma", [], lambda: colourings(False)),
    "colouring-partial": ("examples/colouring_choice.ma", ["-p"], lambda: colourings(True)),
    "blocks-plan": ("examples/blocks_plan.ma", [], blocks_plans),
    "scheduling": ("examples/scheduling_plan.ma", [], schedules),
    "connectives": (os.path.join(MODELS_FOLDER, "connectives.ma"), ["-p"], connectives),
    "features": (os.path.join(MODELS_FOLDER, "features.ma"), ["-p"], features),
}


def normal(sets):
    return sorted(sorted(s) for s in sets)


def expected_sets(name):
    return normal(MODELS[name][2]())


def disjunctive(program):
    """True when some rule has more than one head atom: a `;` before `:-` outside brackets."""
    for line in program.splitlines():
        if line.startswith(("%", "#")):
            continue
        depth = 0
        for i, c in enumerate(line):
            if c in "({":
                depth += 1
            elif c in ")}":
                depth -= 1
            elif c == ";" and depth == 0:
                return True
            elif c == ":" and line[i:i + 2] == ":-":
                break
    return False


SOLVE_JS = """
import clingo from "clingo-wasm";
import fs from "fs";
const result = await clingo.run(fs.readFileSync(process.argv[2], "utf8"), 0, process.argv.slice(3));
process.stdout.write(JSON.stringify(result));
process.exit(0);
"""


def wasm_folder(work):
    """The folder where clingo-wasm is installed, installing it once (under a lock) when missing."""
    if not shutil.which("node") or not shutil.which("npm"):
        raise SystemExit(skip("node or npm is missing"))
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(os.path.join(work, "node_modules", "clingo-wasm")):
            proc = subprocess.run(["npm", "install", "--prefix", work, "--no-audit", "--no-fund", "--no-save",
                                   WASM_PACKAGE], capture_output=True, text=True, timeout=280)
            if proc.returncode != 0:
                raise SystemExit(skip("npm could not install " + WASM_PACKAGE + ": " + proc.stderr.strip()[-300:]))
        with open(os.path.join(work, "solve.mjs"), "w") as f:
            f.write(SOLVE_JS)
    return work


def skip(reason):
    print(f"skipped: {reason}")
    return SKIP


def solve(solver, lp, options, work):
    if solver == "clingo":
        if not shutil.which("clingo"):
            raise SystemExit(skip("clingo is not on PATH"))
        proc = subprocess.run(["clingo", "0", "--project", "-V0", "--outf=2"] + options + [lp],
                              capture_output=True, text=True, timeout=300)
        # 10: satisfiable, 20: unsatisfiable, 30: all answer sets found.
        if proc.returncode not in (10, 20, 30):
            raise SystemExit(f"FAILED: clingo exit status {proc.returncode}\n{proc.stderr}")
    else:
        folder = wasm_folder(work)
        proc = subprocess.run(["node", os.path.join(folder, "solve.mjs"), lp, "--project"] + options,
                              capture_output=True, text=True, timeout=300)
        if proc.returncode != 0:
            raise SystemExit(f"FAILED: node exit status {proc.returncode}\n{proc.stderr}")
    result = json.loads(proc.stdout)
    if result.get("Result") == "UNKNOWN" or "Error" in result:
        raise SystemExit(f"FAILED: the solver did not finish: {proc.stdout[:500]}")
    witnesses = [w for call in result.get("Call", []) for w in call.get("Witnesses", [])]
    return normal(w.get("Value", []) for w in witnesses)


def run(modasp, solver, name, work):
    path, args, _ = MODELS[name]
    proc = subprocess.run([modasp, "--clingo"] + args + [os.path.join(TOP, path)], capture_output=True,
                          text=True, timeout=120)
    if proc.returncode != 0:
        print(f"FAILED {name}: modasp exit status {proc.returncode}\n{proc.stdout[-2000:]}")
        return 1
    with tempfile.TemporaryDirectory(prefix="modasp-clingo-") as tmp:
        lp = os.path.join(tmp, name + ".lp")
        with open(lp, "w") as f:
            f.write(proc.stdout)
        options = ["--eq=0"] if disjunctive(proc.stdout) else []
        got = solve(solver, lp, options, work)
    want = expected_sets(name)
    if got != want:
        missing = [s for s in want if s not in got]
        extra = [s for s in got if s not in want]
        print(f"FAILED {name} ({solver}): {len(got)} answer sets, expected {len(want)}")
        for label, sets in (("missing", missing), ("unexpected", extra)):
            for s in sets[:5]:
                print(f"  {label}: {' '.join(s)}")
        return 1
    print(f"passed {name} ({solver}): {len(got)} answer sets")
    return 0


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(MODELS))
        return 0
    args = argv[1:]
    work = os.path.join(tempfile.gettempdir(), "modasp-clingo-wasm")
    if "--work" in args:
        i = args.index("--work")
        work = args[i + 1]
        del args[i:i + 2]
    if len(args) != 3 or args[1] not in ("clingo", "wasm") or args[2] not in MODELS:
        print(__doc__, file=sys.stderr)
        return 2
    return run(os.path.abspath(args[0]), args[1], args[2], work)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
