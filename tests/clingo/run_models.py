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


def random_theories(count=200, seed=7):
    """Random rules over four atoms, written in the modelling language, each with its formula for
    the brute force: negations, & and | chains grouped to the left as the grammar groups them,
    implications both ways, parentheses. Returns (input text, answer sets) pairs."""
    import random
    rng = random.Random(seed)
    atoms = "abcd"

    def factor(depth):
        r = rng.random()
        if depth <= 0 or r < 0.35:
            x = rng.choice(atoms)
            return x, ("atom", x)
        if r < 0.6:
            text, f = factor(depth - 1)
            return rng.choice(["not ", "~"]) + text, ("imp", f, ("false",))
        text, f = formula(depth - 1)
        return "(" + text + ")", f

    def chain(depth):
        text, f = factor(depth)
        for _ in range(rng.choice([0, 1, 1, 2, 3])):
            op = rng.choice("&|")
            t, g = factor(depth)
            text, f = f"{text} {op} {t}", ("and" if op == "&" else "or", f, g)
        return text, f

    def formula(depth):
        text, f = chain(depth)
        if rng.random() < 0.35:
            t, g = chain(depth)
            if rng.random() < 0.5:
                return f"{text} -> {t}", ("imp", f, g)
            return f"{text} <- {t}", ("imp", g, f)
        return text, f

    theories = []
    for _ in range(count):
        lines = [":- constants a, b, c, d :: boolean.", "#hide.", "#show a/1. #show b/1. #show c/1. #show d/1."]
        theory = []
        for _ in range(rng.randint(2, 5)):
            r = rng.random()
            if r < 0.1:
                text, f = formula(3)
                lines.append(f"<- {text}.")
                theory.append(("imp", f, ("false",)))
            elif r < 0.7:
                # Mostly rules: a head and a body.
                head, h = chain(2)
                body, b = chain(3)
                lines.append(f"{head} <- {body}." if rng.random() < 0.7 else f"{body} -> {head}.")
                theory.append(("imp", b, h))
            else:
                text, f = formula(3)
                lines.append(f"{text}.")
                theory.append(f)
        sets = [{x + "(true)" for x in t} for t in equilibrium_models(atoms, theory)]
        theories.append(("\n".join(lines) + "\n", sets))
    return theories


MODELS_FOLDER = os.path.join("tests", "clingo", "models")
# name: (modasp options, a function giving (input text, answer sets) pairs)
def model_file(path, brute):
    def cases():
        with open(os.path.join(TOP, path)) as f:
            return [(f.read(), brute())]
    return cases


MODELS = {
    "colouring": ([], model_file("examples/colouring_choice.ma", lambda: colourings(False))),
    "colouring-partial": (["-p"], model_file("examples/colouring_choice.ma", lambda: colourings(True))),
    "blocks-plan": ([], model_file("examples/blocks_plan.ma", blocks_plans)),
    "scheduling": ([], model_file("examples/scheduling_plan.ma", schedules)),
    "connectives": (["-p"], model_file(os.path.join(MODELS_FOLDER, "connectives.ma"), connectives)),
    "features": (["-p"], model_file(os.path.join(MODELS_FOLDER, "features.ma"), features)),
    "random-theories": (["-p"], random_theories),
}


def normal(sets):
    return sorted(sorted(s) for s in sets)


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


# Solves each file named on its command line: one line of JSON per file.
SOLVE_JS = """
import clingo from "clingo-wasm";
import fs from "fs";
const files = process.argv.slice(2).filter((a) => !a.startsWith("-"));
const options = process.argv.slice(2).filter((a) => a.startsWith("-"));
for (const file of files) {
    const result = await clingo.run(fs.readFileSync(file, "utf8"), 0, options);
    process.stdout.write(JSON.stringify(result) + "\\n");
}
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
        # Other entries may be running it: replace it whole, and only when it changed.
        script = os.path.join(work, "solve.mjs")
        current = None
        if os.path.exists(script):
            with open(script) as f:
                current = f.read()
        if current != SOLVE_JS:
            with open(script + ".new", "w") as f:
                f.write(SOLVE_JS)
            os.replace(script + ".new", script)
    return work


def skip(reason):
    print(f"skipped: {reason}")
    return SKIP


def answer_sets(output):
    result = json.loads(output)
    if result.get("Result") == "UNKNOWN" or "Error" in result:
        raise SystemExit(f"FAILED: the solver did not finish: {output[:500]}")
    witnesses = [w for call in result.get("Call", []) for w in call.get("Witnesses", [])]
    return normal(w.get("Value", []) for w in witnesses)


def solve(solver, programs, work):
    """The answer sets of each program: (file, options) pairs."""
    if solver == "clingo":
        if not shutil.which("clingo"):
            raise SystemExit(skip("clingo is not on PATH"))
        found = []
        for lp, options in programs:
            proc = subprocess.run(["clingo", "0", "--project", "-V0", "--outf=2"] + options + [lp],
                                  capture_output=True, text=True, timeout=300)
            # 10: satisfiable, 20: unsatisfiable, 30: all answer sets found.
            if proc.returncode not in (10, 20, 30):
                print(f"clingo exit status {proc.returncode}: {proc.stderr.strip()[:500]}")
                found.append(None)
                continue
            found.append(answer_sets(proc.stdout))
        return found
    folder = wasm_folder(work)
    found = []
    # One node process per set of options, for all the programs that take them.
    for options in sorted({tuple(o) for _, o in programs}):
        files = [lp for lp, o in programs if tuple(o) == options]
        proc = subprocess.run(["node", os.path.join(folder, "solve.mjs"), "--project", *options, *files],
                              capture_output=True, text=True, timeout=600)
        if proc.returncode != 0:
            raise SystemExit(f"FAILED: node exit status {proc.returncode}\n{proc.stderr}")
        found += list(zip(files, (answer_sets(line) for line in proc.stdout.splitlines())))
    by_file = dict(found)
    return [by_file[lp] for lp, _ in programs]


def run(modasp, solver, name, work):
    args, cases = MODELS[name]
    cases = cases()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="modasp-clingo-") as tmp:
        programs = []
        for i, (text, _) in enumerate(cases):
            source = os.path.join(tmp, f"{i}.ma")
            with open(source, "w") as f:
                f.write(text)
            proc = subprocess.run([modasp, "--clingo"] + args + [source], capture_output=True, text=True,
                                  timeout=120)
            if proc.returncode != 0:
                print(f"FAILED {name}: modasp exit status {proc.returncode}\n{text}{proc.stdout[-2000:]}")
                return 1
            lp = os.path.join(tmp, f"{i}.lp")
            with open(lp, "w") as f:
                f.write(proc.stdout)
            programs.append((lp, ["--eq=0"] if disjunctive(proc.stdout) else []))
        found = solve(solver, programs, work)
        for (text, sets), got in zip(cases, found):
            want = normal(sets)
            if got == want:
                continue
            failed += 1
            missing = [s for s in want if s not in got]
            extra = [s for s in got if s not in want]
            print(f"FAILED {name} ({solver}): {'no result' if got is None else len(got)} answer sets, "
                  f"expected {len(want)}")
            got = got or []
            if len(cases) > 1:
                print(text, end="")
            for label, some in (("missing", missing), ("unexpected", extra)):
                for s in some[:5]:
                    print(f"  {label}: {' '.join(s)}")
    if failed:
        return 1
    total = sum(len(s) for _, s in cases)
    print(f"passed {name} ({solver}): {len(cases)} program(s), {total} answer sets")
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
