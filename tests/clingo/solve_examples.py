#!/usr/bin/env python3
"""modasp --solve with the real clingo: the answers of the bundled examples, in the model's language,
the plans listed step by step, and the optima of an optimisation.

Usage:
    solve_examples.py --list                 one case name per line
    solve_examples.py MODASP NAME            exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

For each case modasp solves a model (--solve=0 --json) and the test compares the set of answers,
each a set of printed lines, with answers found another way: a brute force written below, or the
answer sets that clingo itself gives for the `modasp --clingo` program, read back here with a
reading of value atoms of this test's own. Only sets are compared, never the order of answers.

The optimisation cases solve the `modasp --clingo` program of a model with optimisation statements
with clingo --opt-mode=optN (all optimal answer sets), and compare its optimal answers, each a set
of atoms of one predicate, and their costs with the optima of a brute force; every optimal answer
must come once.
"""
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIP = 77


def solve(modasp, args):
    p = subprocess.run([modasp, "--solve=0", "--json"] + args, capture_output=True, text=True, timeout=300)
    return p.returncode, (json.loads(p.stdout) if p.stdout.startswith("{") else None), p


def answers_of(document):
    """Each answer as a frozenset of lines: "f(a) = v", "f(a)", "-f(a)" or the atom."""
    out = set()
    for a in document["answers"]:
        lines = set(a["atoms"])
        for key, value in a["values"].items():
            if value is True:
                lines.add(key)
            elif value is False:
                lines.add("-" + key)
            else:
                lines.add(f"{key} = {value}")
        out.add(frozenset(lines))
    return out


def graph_colourings():
    """The bundled graph colouring: a ring of six nodes with two chords; three plain colours and gold,
    gold only on nodes 1 to 3, and only when all three plain colours are in use."""
    edges = {(x, x + 1) for x in range(1, 6)} | {(6, 1), (1, 4), (2, 5)}
    edges |= {(b, a) for a, b in edges}
    plain = ["red", "green", "blue"]
    out = set()
    for paint in itertools.product(plain + ["gold"], repeat=6):
        if any(paint[a - 1] == paint[b - 1] for a, b in edges):
            continue
        if any(c == "gold" and i > 2 for i, c in enumerate(paint)):
            continue
        if "gold" in paint and not set(plain) <= set(paint):
            continue
        out.add(frozenset(f"paint({i + 1}) = {c}" for i, c in enumerate(paint)))
    return out


ARGS = re.compile(r"^([a-z][A-Za-z0-9_]*)\((.*)\)$")


def split_top(text):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        depth += c == "("
        depth -= c == ")"
        if c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    return parts + [text[start:]]


def direct_answers(modasp, model, constants):
    """The answer sets clingo gives for the --clingo program, value atoms read back by this test."""
    program = subprocess.run([modasp, "--clingo", "--warn=none", model], capture_output=True, text=True,
                             check=True).stdout
    p = subprocess.run(["clingo", "0", "--project", "--outf=2"], input=program, capture_output=True, text=True)
    out = set()
    for call in json.loads(p.stdout)["Call"]:
        for w in call.get("Witnesses", []):
            lines = set()
            for atom in w["Value"]:
                m = ARGS.match(atom)
                name, args = (m.group(1), split_top(m.group(2))) if m else (atom, [])
                if name in constants and len(args) == constants[name][0] + 1:
                    key = name + ("(" + ",".join(args[:-1]) + ")" if args[:-1] else "")
                    if constants[name][1]:
                        lines.add(key if args[-1] == "true" else "-" + key)
                    else:
                        lines.add(f"{key} = {args[-1]}")
                else:
                    lines.add(atom)
            out.add(frozenset(lines))
    return out


def example(name):
    return os.path.join(TOP, "examples", name)


BLOCKS = {"on": (2, False), "move": (3, True), "moved": (2, True), "clear": (2, True), "goal": (0, True)}
SCHEDULING = {"start": (1, False), "length": (1, False), "deadline": (1, False), "runs_on": (1, False),
              "late": (1, True), "busy": (2, True)}


def case_graph_colouring(modasp):
    status, doc, p = solve(modasp, [example("graph_colouring.ma")])
    want = graph_colourings()
    got = {frozenset(l for l in a if l.startswith("paint(")) for a in answers_of(doc)} if doc else None
    return status == 30 and doc["models"] == len(want) == 150 and got == want, (status, p.stderr[-300:])


def case_against_clingo(model, constants, args=()):
    def run(modasp):
        status, doc, p = solve(modasp, list(args) + [example(model)])
        if doc is None:
            return False, (status, p.stderr[-300:])
        want = direct_answers(modasp, example(model), constants)
        return status == 30 and answers_of(doc) == want and len(want) > 0, (status, len(want), doc["models"])
    return run


def case_unsatisfiable(modasp):
    model = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"modasp-unsat-{os.getpid()}.ma")
    with open(model, "w") as f:
        f.write(":- constants p :: boolean.\np.\n<- p.\n")
    try:
        status, doc, p = solve(modasp, [model])
    finally:
        os.remove(model)
    return status == 20 and doc["result"] == "UNSATISFIABLE" and doc["answers"] == [], (status, p.stderr[-300:])


def case_first_only(modasp):
    p = subprocess.run([modasp, "--solve", example("colouring_choice.ma")], capture_output=True, text=True)
    lines = p.stdout.splitlines()
    ok = p.returncode == 10 and lines[0] == "Answer: 1" and lines[-2:] == ["SATISFIABLE", "Models: 1+"] \
        and len([l for l in lines if l.startswith("paint(")]) == 5
    return ok, (p.returncode, p.stdout[-200:], p.stderr[-200:])


UNSATISFIABLE_MODEL = ":- constants p :: boolean.\np.\n<- p.\n"


def case_second_encoding(modasp):
    """Every bundled example and the model of every case here: -a gives the same answers, count and
    status as the default encoding (a #show of a constant's values means them in either)."""
    models = sorted(os.path.join(TOP, "examples", f) for f in os.listdir(os.path.join(TOP, "examples"))
                    if f.endswith(".ma"))
    unsat = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"modasp-unsat-a-{os.getpid()}.ma")
    with open(unsat, "w") as f:
        f.write(UNSATISFIABLE_MODEL)
    differ = []
    try:
        for model in models + [unsat]:
            plain, a = solve(modasp, [model]), solve(modasp, ["-a", model])
            if plain[1] is None or a[1] is None:
                differ.append((os.path.basename(model), plain[0], a[0], a[2].stderr[-200:]))
            elif (plain[0], plain[1]["models"], answers_of(plain[1])) != (a[0], a[1]["models"], answers_of(a[1])):
                differ.append((os.path.basename(model), plain[0], a[0], plain[1]["models"], a[1]["models"]))
    finally:
        os.remove(unsat)
    return not differ and len(models) >= 6, differ


def optimal_answers(modasp, model_path, predicate):
    """The optimal answers clingo gives, each as a tuple of the sorted atoms of predicate, with the
    costs of the optimum; the answers clingo met on its way are not among them."""
    program = subprocess.run([modasp, "--clingo", model_path], capture_output=True, text=True, timeout=60)
    if program.returncode != 0:
        raise AssertionError(f"--clingo failed: {program.stderr}")
    solved = subprocess.run(["clingo", "--opt-mode=optN", "--outf=2", "0", "-"], input=program.stdout,
                            capture_output=True, text=True, timeout=300)
    document = json.loads(solved.stdout)
    models = document["Models"]
    if models.get("Optimum") != "yes":
        raise AssertionError(f"no proven optimum: {models}")
    witnesses = document["Call"][-1]["Witnesses"][-models["Optimal"]:]
    answers = [tuple(sorted(a for a in w["Value"] if a.startswith(predicate + "("))) for w in witnesses]
    return answers, models["Costs"]


def lexicographic_optima(candidates, costs_of):
    """The candidates whose cost vectors (highest priority first) are least, and that vector."""
    scored = [(costs_of(c), c) for c in candidates]
    best = min(cost for cost, _ in scored)
    return [c for cost, c in scored if cost == best], list(best)


SEATING_FRIENDS = {("ann", "bob"), ("ann", "cid"), ("ann", "dan"), ("bob", "cid"), ("eve", "fay")}


def case_seating(modasp):
    """The bundled seating: every seating of six guests with at least three adjacent pairs of friends;
    most pairs first, then ann's chair as low as can be."""
    guests = ["ann", "bob", "cid", "dan", "eve", "fay"]
    friends = SEATING_FRIENDS | {(b, a) for a, b in SEATING_FRIENDS}

    def pairs(row):
        return sum((row[i], row[i + 1]) in friends for i in range(len(row) - 1))

    rows = [row for row in itertools.permutations(guests) if pairs(row) >= 3]
    best, costs = lexicographic_optima(rows, lambda row: (-pairs(row), row.index("ann") + 1))
    expected = {tuple(sorted(f"seat({g},{row.index(g) + 1})" for g in guests)) for row in best}
    answers, clingo_costs = optimal_answers(modasp, example("seating.ma"), "seat")
    ok = len(answers) == len(set(answers)) and set(answers) == expected and clingo_costs == costs
    return ok and len(expected) > 1, (sorted(answers), sorted(expected), clingo_costs, costs)


# A shopping list in a table of shapes: several elements in one statement and in two, priorities,
# a weight taken from a value equation, a negation, a comparison, a tuple that is a constant.
GIFTS_MODEL = """\
:- sorts gift; amount.
:- objects book, cake, lamp, pen, vase :: gift.
:- objects 0..9 :: amount.
:- constants price(gift) :: amount; bought(gift), liked(gift) :: boolean.
:- variables G :: gift; P :: amount.
price(book) = 4. price(cake) = 3. price(lamp) = 7. price(pen) = 1. price(vase) = 5.
liked(book). liked(cake). liked(vase).
liked(G) = false <- not liked(G).
{bought(G)}.
bought(G) = false <- not bought(G).
<- not 2{bought(X) : gift(X)}.
#minimize { 1@2,G : bought(G) & not liked(G); P@1,G : bought(G) & price(G) = P & P > 3 }.
#maximize { 2@1,pen : bought(pen) }.
"""
GIFTS_PRICE = {"book": 4, "cake": 3, "lamp": 7, "pen": 1, "vase": 5}
GIFTS_LIKED = {"book", "cake", "vase"}


def case_gifts(modasp):
    """Every set of at least two gifts: fewest gifts not liked first, then the prices above 3 less
    two for the pen."""
    gifts = sorted(GIFTS_PRICE)
    sets = [set(s) for n in range(2, len(gifts) + 1) for s in itertools.combinations(gifts, n)]

    def costs(chosen):
        unliked = len(chosen - GIFTS_LIKED)
        return (unliked, sum(GIFTS_PRICE[g] for g in chosen if GIFTS_PRICE[g] > 3) - (2 if "pen" in chosen else 0))

    best, best_costs = lexicographic_optima([frozenset(s) for s in sets], costs)
    expected = {tuple(sorted(f"bought({g},true)" for g in s)) for s in best}
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "gifts.ma")
        with open(path, "w") as f:
            f.write(GIFTS_MODEL)
        answers, clingo_costs = optimal_answers(modasp, path, "bought")
    answers = [tuple(a for a in answer if a.endswith(",true)")) for answer in answers]
    ok = len(answers) == len(set(answers)) and set(answers) == expected and clingo_costs == best_costs
    return ok, (sorted(answers), sorted(expected), clingo_costs, best_costs)


def plan_models():
    """The bundled plans: each example with a #const NAME that bounds a number range of a sort, the
    name, and the constants with an argument of such a sort, by this test's own reading of the model."""
    plans = []
    for f in sorted(os.listdir(os.path.join(TOP, "examples"))):
        if not f.endswith(".ma"):
            continue
        text = open(example(f)).read()
        for name in re.findall(r"^#const\s+([a-z]\w*)\s*=", text, re.M):
            sorts = set(re.findall(r"\d+\.\." + name + r"(?:\s*-\s*\d+)?\s*::\s*([a-z]\w*)", text))
            stepped = {}
            for decl in re.findall(r"^:- constants (.*)\.$", text, re.M):
                for c, args in re.findall(r"([a-z]\w*)\(([^)]*)\)", decl):
                    sorts_of = [a.strip() for a in args.split(",")]
                    at = [i for i, a in enumerate(sorts_of) if a in sorts]
                    if at:
                        stepped[c] = at[0]
            if sorts and stepped:
                plans.append((f, name, stepped))
    return plans


def case_plans_step_by_step(modasp):
    """Every bundled plan: under --horizon, the lines of its stepped constants come after the other
    constants' lines, all of step 0, then step 1, ...; each plan has at least two steps printed."""
    plans = plan_models()
    wrong = []
    for f, name, stepped in plans:
        p = subprocess.run([modasp, "--solve", "--hide-false", "--horizon=" + name, example(f)], capture_output=True,
                           text=True, timeout=300)
        lines = [l for l in p.stdout.splitlines() if not l.startswith(("Horizon:", "Answer:", "SATISFIABLE", "Models:"))]
        steps, seen_step = [], False
        for line in lines:
            m = ARGS.match(line.split(" = ")[0].lstrip("-"))
            if m and m.group(1) in stepped:
                steps.append(int(split_top(m.group(2))[stepped[m.group(1)]]))
                seen_step = True
            elif seen_step and m and line.split("(")[0].lstrip("-") not in stepped and " = " in line:
                wrong.append((f, "a constant of no step after the steps", line))
        if p.returncode not in (10, 30) or steps != sorted(steps) or len(set(steps)) < 2:
            wrong.append((f, p.returncode, steps, p.stderr[-200:]))
    names = {f for f, _, _ in plans}
    return not wrong and {"blocks_plan.ma", "blocks_world.ma", "river_crossing.ma"} <= names, (wrong, sorted(names))


# An optimisation with three optima: at least two of five items, no two neighbours, the least weight.
WEIGHTS = [1, 2, 1, 2, 1]
OPTIMISATION_MODEL = """:- sorts item.
:- objects 1..5 :: item.
:- constants pick(item) :: boolean.
:- variables I :: item.
{pick(I)}.
pick(I) = false <- not pick(I).
#BEGIN_ASP
weight(1,1). weight(2,2). weight(3,1). weight(4,2). weight(5,1).
:- pick(X,true), pick(X+1,true).
:- #count { X : pick(X,true) } < 2.
#minimize { W,X : pick(X,true), weight(X,W) }.
#END_ASP.
"""


def brute_force_optima():
    """The least weight and the optimal choices, each as the set of its printed lines."""
    best, optima = None, []
    for chosen in itertools.product([False, True], repeat=5):
        items = [i + 1 for i, c in enumerate(chosen) if c]
        if len(items) < 2 or any(i + 1 in items for i in items):
            continue
        cost = sum(WEIGHTS[i - 1] for i in items)
        if best is None or cost < best:
            best, optima = cost, []
        if cost == best:
            optima.append(frozenset(f"pick({i})" for i in items))
    return best, optima


def case_optima_each_once(modasp):
    """--solve=0 gives every optimum of the brute force, each once, with its cost, and the counts;
    --solve gives one answer, an optimum, once the optimum is proven."""
    best, optima = brute_force_optima()
    model = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"modasp-optimum-{os.getpid()}.ma")
    with open(model, "w") as f:
        f.write(OPTIMISATION_MODEL)
    try:
        status, doc, p = solve(modasp, ["--hide-false", "--warn=none", model])
        one = subprocess.run([modasp, "--solve", "--hide-false", "--warn=none", model], capture_output=True, text=True,
                             timeout=300)
    finally:
        os.remove(model)
    if doc is None:
        return False, (status, p.stderr[-300:])
    got = [frozenset(a["values"]) for a in doc["answers"]]
    all_ok = status == 30 and sorted(map(sorted, got)) == sorted(map(sorted, optima)) and len(optima) == 3 \
        and doc["models"] == doc["optimal"] == 3 and all(a["costs"] == [best] for a in doc["answers"])
    lines = one.stdout.splitlines()
    picked = frozenset(l for l in lines if l.startswith("pick("))
    one_ok = one.returncode == 30 and lines.count("Answer: 1") == 1 and "Answer: 2" not in lines \
        and picked in optima and lines[-3:] == [f"Optimization: {best}", "OPTIMUM FOUND", "Models: 1"]
    return all_ok and one_ok, (status, got, optima, one.returncode, one.stdout[-300:])


CASES = {
    "graph-colouring-all": case_graph_colouring,
    "blocks-world-plans": case_against_clingo("blocks_world.ma", BLOCKS),
    "scheduling-all": case_against_clingo("scheduling.ma", SCHEDULING),
    "unsatisfiable": case_unsatisfiable,
    "first-answer-only": case_first_only,
    "second-encoding-same-answers": case_second_encoding,
    "seating-optimum": case_seating,
    "gifts-optimum": case_gifts,
    "plans-step-by-step": case_plans_step_by_step,
    "optima-each-once": case_optima_each_once,
}


def run_listed(argv, cases, usage, needs_clingo=lambda name: True):
    """The command line of a script of cases: --list, or one case run on a modasp binary."""
    if argv[1:] == ["--list"]:
        print("\n".join(cases))
        return 0
    if len(argv) != 3 or argv[2] not in cases:
        print(usage, file=sys.stderr)
        return 2
    if needs_clingo(argv[2]) and shutil.which("clingo") is None:
        print("skipped: no clingo on the PATH")
        return SKIP
    ok, detail = cases[argv[2]](os.path.abspath(argv[1]))
    print(("passed " if ok else "FAILED ") + argv[2] + ("" if ok else f": {detail}"))
    return 0 if ok else 1


def main(argv):
    return run_listed(argv, CASES, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
