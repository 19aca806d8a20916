#!/usr/bin/env python3
"""modasp --solve with the real clingo: the shortest plans that --horizon finds, the constraints
that --explain names, and clingo's messages at the model's lines.

Usage:
    plans.py --list                 one case name per line
    plans.py MODASP NAME            exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

The shortest plans are compared with breadth-first searches written below, and each plan found is
played through those searches' moves; an explanation is compared with the set of constraints known
to conflict in its model.
"""
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIP = 77


def run(modasp, args, model_text=None, path=None):
    with tempfile.TemporaryDirectory(prefix="modasp-plan-") as tmp:
        if model_text is not None:
            path = "model.ma"
            with open(os.path.join(tmp, path), "w") as f:
                f.write(model_text)
        env = dict(os.environ)
        env.pop("MODASP_CLINGO", None)
        p = subprocess.run([modasp] + args + [path], capture_output=True, text=True, timeout=300, env=env, cwd=tmp)
    return p


def shortest(start, moves, goal):
    """The length of a shortest path from start to a goal state; moves(s) gives (move, next) pairs."""
    seen = {start: 0}
    queue = collections.deque([start])
    while queue:
        s = queue.popleft()
        if goal(s):
            return seen[s]
        for _, n in moves(s):
            if n not in seen:
                seen[n] = seen[s] + 1
                queue.append(n)
    return None


# Blocks world of examples/blocks_plan.ma: a state maps each block to what it stands on.
BLOCKS = ("a", "b", "c")


def block_moves(state):
    on = dict(state)
    clear = [x for x in BLOCKS if x not in on.values()]
    for b in clear:
        for to in ["table"] + [x for x in clear if x != b]:
            if on[b] != to:
                n = dict(on)
                n[b] = to
                yield (b, to), tuple(sorted(n.items()))


def blocks_case(modasp):
    start = (("a", "table"), ("b", "table"), ("c", "a"))
    goal = lambda s: dict(s) == {"a": "b", "b": "c", "c": "table"}
    want = shortest(start, block_moves, goal)
    p = run(modasp, ["--solve", "--json", "--hide-false", "--horizon=horizon"], path=os.path.join(TOP, "examples", "blocks_plan.ma"))
    d = json.loads(p.stdout)
    problems = []
    if p.returncode != 10 or d["horizon"] != {"name": "horizon", "value": want}:
        problems.append(f"status {p.returncode}, horizon {d.get('horizon')}; the search says {want}")
    # The plan, step by step, is one of the search's moves each time (and every atom is a true move).
    steps = sorted((a["args"][2], a["args"][0], a["args"][1]) for a in d["answers"][0]["assignments"]
                   if a["constant"] == "move")
    if any(a["value"] is not True for a in d["answers"][0]["assignments"]):
        problems.append("--hide-false kept a false value")
    state = start
    for t, b, to in steps:
        nexts = dict(block_moves(state))
        if (b, to) not in nexts:
            problems.append(f"step {t}: moving {b} onto {to} is no move from {state}")
            break
        state = nexts[(b, to)]
    if not goal(state):
        problems.append(f"the plan {steps} ends in {state}")
    # One step fewer has no plan.
    p = run(modasp, ["--solve", f"--horizon=horizon=0..{want - 1}"], path=os.path.join(TOP, "examples", "blocks_plan.ma"))
    if p.returncode != 20 or not p.stdout.startswith(f"Horizon: horizon: no answer set up to {want - 1}\nUNSATISFIABLE\n"):
        problems.append(f"below the shortest: status {p.returncode}, {p.stdout!r}")
    return problems


# River crossing of examples/river_crossing.ma: the banks of farmer, wolf, goat and cabbage.
THINGS = ("farmer", "wolf", "goat", "cabbage")


def safe(s):
    at = dict(zip(THINGS, s))
    return not any(at[x] == at[y] != at["farmer"] for x, y in (("wolf", "goat"), ("goat", "cabbage")))


def river_moves(s):
    at = dict(zip(THINGS, s))
    other = {"left": "right", "right": "left"}
    for cargo in [None] + [c for c in THINGS[1:] if at[c] == at["farmer"]]:
        n = dict(at)
        n["farmer"] = other[at["farmer"]]
        if cargo:
            n[cargo] = other[at[cargo]]
        t = tuple(n[x] for x in THINGS)
        if safe(t):
            yield cargo, t


def river_case(modasp):
    start = ("left",) * 4
    goal = lambda s: s == ("right",) * 4
    want = shortest(start, river_moves, goal)
    path = os.path.join(TOP, "examples", "river_crossing.ma")
    p = run(modasp, ["--solve", "--json", "--hide-false", "--horizon=h"], path=path)
    d = json.loads(p.stdout)
    problems = []
    if p.returncode != 10 or d["horizon"] != {"name": "h", "value": want}:
        problems.append(f"status {p.returncode}, horizon {d.get('horizon')}; the search says {want}")
        return problems
    true = {(a["constant"], tuple(a["args"])) for a in d["answers"][0]["assignments"]}
    state = start
    for t in range(want):
        if ("cross", (t,)) not in true:
            continue
        cargo = [c for c in THINGS[1:] if ("carry", (c, t)) in true]
        nexts = dict(river_moves(state))
        key = cargo[0] if len(cargo) == 1 else None
        if len(cargo) > 1 or key not in nexts:
            problems.append(f"step {t}: crossing with {cargo} is no safe move from {state}")
            break
        state = nexts[key]
    if not goal(state):
        problems.append(f"the plan {sorted(true)} ends in {state}")
    return problems


# Models with no answer set whose irreducible conflicting constraints are known.
TRAP = """\
% take is total: every take(I) needs a value, and nothing makes one false.
:- sorts item.
:- objects 1..3 :: item.
:- constants take(item) :: boolean.
take(1).
take(2).
<- take(1) & take(3).
"""

CONFLICT = """\
:- sorts item.
:- objects 1..3 :: item.
:- constants take(item) :: boolean.
:- variables I :: item.
{take(I)}.
take(I) = false <- not take(I).
<- take(1) & take(2).
<- not take(1).
<- take(1) & not take(3).
<- take(3).
"""

RULES_ALONE = """\
:- sorts item.
:- constants p :: boolean.
#BEGIN_ASP
a :- not a.
#END_ASP.
<- p.
"""


def explain_case(model, want_lines, want_texts, options=()):
    def check(modasp):
        problems = []
        p = run(modasp, ["--solve", "--explain", *options], model_text=model)
        lines = p.stdout.splitlines()
        notes = [l for l in lines if ": note: " in l]
        want = [f"model.ma{':' + line if line else ''}: note: {text}" for line, text in zip(want_lines, want_texts)]
        if p.returncode != 20 or lines[:2] != ["UNSATISFIABLE", "Models: 0"] or notes != want:
            problems.append(f"status {p.returncode}, output {p.stdout!r}, stderr {p.stderr!r}; want {want}")
        p = run(modasp, ["--solve", "--explain", "--json", *options], model_text=model)
        d = json.loads(p.stdout)
        got = [(e["line"], e["text"]) for e in d.get("explanation", [])]
        if got != [(int(l.split(":")[0]) if l else None, t) for l, t in zip(want_lines, want_texts)]:
            problems.append(f"--json explanation {got}")
        return problems
    return check


# Taken out, a written constraint takes every line it became with it: `<- a -> b.` is two constraints
# and the rule `a(true) :- not not b(true).`, and without that rule {b} is an answer set.
WHOLE_STATEMENT = ":- constants a, b :: boolean.\n{b}.\n<- a -> b.\n<- a.\n<- not b.\n"
# Only without `<- a -> b.` (and its rule) is there an answer set: the rules alone have one.
NOT_THE_RULES_ALONE = ":- constants a, b :: boolean.\nb <- not a.\n<- a -> b.\n"
# The rule `not a.` is no constraint: with the fact `a.` it leaves no answer set on its own.
RULES_ARE_NO_CONSTRAINTS = ":- constants a :: boolean.\na.\nnot a.\n<- a.\n"
# A constraint over several lines is shown whole on one line, a long one cut after 200 bytes.
LONG_CONSTRAINT = "<- not a" + " & not not (a | not a)" * 12 + "."
OVER_LINES = ":- constants a :: boolean.\n{a}.\n<- a &\n   a.\n" + LONG_CONSTRAINT.replace(" & ", " &\n", 3) + "\n"


def message_case(model, want, status=2):
    def check(modasp):
        p = run(modasp, ["--solve"], model_text=model)
        if p.returncode != status or not all(w in p.stderr.splitlines() for w in want):
            return [f"status {p.returncode}, stderr {p.stderr!r}; want the lines {want}"]
        if "-:" in p.stderr.split("*** ")[0]:
            return [f"a line of clingo's program is left unmapped: {p.stderr!r}"]
        return []
    return check


CASES = {
    "blocks-shortest-plan": blocks_case,
    "river-crossing-shortest-plan": river_case,
    "explain-total-function-trap": explain_case(TRAP, ["4:14"], ["every take(item) has exactly one value, true or false"]),
    "explain-three-constraints": explain_case(
        CONFLICT, ["8:1", "9:1", "10:1"], ["<- not take(1).", "<- take(1) & not take(3).", "<- take(3)."]),
    "explain-rules-alone": explain_case(RULES_ALONE, [None], ["the rules alone have no answer set, without any constraint"]),
    "explain-takes-a-statement-out-whole": explain_case(WHOLE_STATEMENT, ["3:1"], ["<- a -> b."], ["-p"]),
    "explain-not-the-rules-alone": explain_case(NOT_THE_RULES_ALONE, ["3:1"], ["<- a -> b."]),
    "explain-rules-are-no-constraints": explain_case(
        RULES_ARE_NO_CONSTRAINTS, [None], ["the rules alone have no answer set, without any constraint"]),
    "explain-constraints-over-lines": explain_case(
        OVER_LINES, ["3:1", "5:1"], ["<- a &    a.", LONG_CONSTRAINT[:200] + "..."], ["-p"]),
    "unsafe-variables-at-the-rule": message_case(
        ":- sorts item.\n:- constants take(item) :: boolean.\n\n  take(X) <- take(Y).\n",
        ["model.ma:4:3-21: error: unsafe variables in:",
         "  (the program's line 5: take(X,true) :- take(Y,true).)"]),
    "error-inside-a-raw-block": message_case(
        ":- sorts item.\n#BEGIN_ASP\nq.\n  p(X) :- q, 1 = 1.\n#END_ASP.\n",
        ["model.ma:4:3-19: error: unsafe variables in:", "model.ma:4:5: note: 'X' is unsafe"]),
    "infos-at-the-rule-and-in-a-raw-block": message_case(
        ":- sorts item.\n:- objects 1..3 :: item.\n:- constants v(item) :: item.\n:- variables I :: item.\n"
        "v(I) = 1.\n#BEGIN_ASP\nr(1..a).\n#END_ASP.\n<- v(I) = I + a.\n",
        ["model.ma:9:1-16: info: operation undefined:", "  (the program's line 8: :- v(I,I + a), item(I).)",
         "model.ma:7:3-6: info: interval undefined:"], status=30),
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    modasp, name = sys.argv[1], sys.argv[2]
    if not shutil.which("clingo"):
        print("skipped: no clingo on PATH")
        return SKIP
    problems = CASES[name](os.path.abspath(modasp))
    for p in problems:
        print(f"{name}: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
