#!/usr/bin/env python3
"""The bundled examples say what they do: their plans replayed move by move, their answer sets counted
against their opening comments, and --check silent on each of them.

Usage:
    example_answers.py --list                 one case name per line
    example_answers.py MODASP NAME            exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

blocks-world-plans-legal solves examples/blocks_world.ma with the real clingo (--solve=0 --json) and
replays every plan from the start state: at most one move per step, each move of a clear block onto
a clear location other than itself and other than where it stands, no block moved in two steps in a
row, every step's printed tower the replayed one, and the goal tower at the horizon.
counts-as-commented solves every example whose opening comment says "N answer sets" or "N plans" and
compares N with the answer sets clingo finds. check-silent needs no clingo: `modasp --check` prints
nothing and exits 0 on every example.
"""
import os
import re
import subprocess
import sys

from solve_examples import run_listed, solve

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.normpath(os.path.join(HERE, "..", "..", "examples"))
VALUE = re.compile(r"^on\((\w+),(\d+)\)$")
MOVE = re.compile(r"^move\((\w+),(\w+),(\d+)\)$")
COUNT = re.compile(r"(\d+)\s+(?:answer\s+sets|plans)\b")


def examples():
    return sorted(f for f in os.listdir(EXAMPLES) if f.endswith(".ma"))


def solve_all(modasp, name):
    status, doc, p = solve(modasp, ["--hide-false", os.path.join(EXAMPLES, name)])
    if doc is None:
        raise AssertionError(f"{name}: status {status}, {p.stderr[-300:]}")
    return doc


def towers_and_moves(answer):
    """The printed location of each block at each step, and the moves of each step."""
    towers, moves = {}, {}
    for key, value in answer["values"].items():
        if m := VALUE.match(key):
            towers.setdefault(int(m.group(2)), {})[m.group(1)] = value
        elif (m := MOVE.match(key)) and value is True:
            moves.setdefault(int(m.group(3)), []).append((m.group(1), m.group(2)))
    return towers, moves


def replay_faults(towers, moves, horizon):
    """What is wrong with one plan, replayed from the tower of step 0; empty when it is legal."""
    faults = []
    state = dict(towers.get(0, {}))
    blocks = set(state)
    moved_before = set()
    for step in range(horizon):
        here = moves.get(step, [])
        if len(here) > 1:
            faults.append(f"step {step}: {len(here)} moves {here}")
        for block, target in here:
            covered = {under for under in state.values()}
            if block not in blocks or block in covered:
                faults.append(f"step {step}: {block} is not a clear block")
            if target == block or target == state.get(block):
                faults.append(f"step {step}: {block} onto {target}, itself or where it stands")
            if target != "table" and (target not in blocks or target in covered):
                faults.append(f"step {step}: {target} is not clear")
            if block in moved_before:
                faults.append(f"step {step}: {block} moved in the step before too")
        moved_before = {block for block, _ in here}
        for block, target in here:
            state[block] = target
        if towers.get(step + 1) != state:
            faults.append(f"step {step + 1}: printed {towers.get(step + 1)}, replayed {state}")
    if state != {"a": "b", "b": "c", "c": "table"}:
        faults.append(f"the last step has {state}, not the goal tower")
    return faults


def case_blocks_world_plans_legal(modasp):
    text = open(os.path.join(EXAMPLES, "blocks_world.ma")).read()
    horizon = int(re.search(r"^#const horizon = (\d+)\.", text, re.M).group(1))
    doc = solve_all(modasp, "blocks_world.ma")
    plans, faults = set(), []
    for answer in doc["answers"]:
        towers, moves = towers_and_moves(answer)
        faults += replay_faults(towers, moves, horizon)
        plans.add(tuple(sorted((step, b, t) for step, here in moves.items() for b, t in here)))
    ok = not faults and doc["result"] == "SATISFIABLE" and len(plans) == len(doc["answers"]) >= 1
    return ok, (faults[:10], sorted(plans))


def opening_comment(name):
    lines = []
    for line in open(os.path.join(EXAMPLES, name)):
        if not line.startswith("%"):
            break
        lines.append(line[1:].strip())
    return " ".join(lines)


def case_counts_as_commented(modasp):
    counted, wrong = [], []
    for name in examples():
        said = COUNT.search(opening_comment(name))
        if not said:
            continue
        doc = solve_all(modasp, name)
        counted.append(name)
        if doc["more"] or len(doc["answers"]) != int(said.group(1)) or doc["models"] != int(said.group(1)):
            wrong.append((name, said.group(0), doc["models"], len(doc["answers"])))
    return not wrong and "blocks_world.ma" in counted, (wrong, counted)


def case_check_silent(modasp):
    said = []
    for name in examples():
        p = subprocess.run([modasp, "--check", os.path.join(EXAMPLES, name)], capture_output=True, text=True,
                           timeout=300)
        if p.returncode != 0 or p.stdout or p.stderr:
            said.append((name, p.returncode, (p.stdout + p.stderr)[:300]))
    return not said and len(examples()) >= 8, said


CASES = {
    "blocks-world-plans-legal": case_blocks_world_plans_legal,
    "counts-as-commented": case_counts_as_commented,
    "check-silent": case_check_silent,
}
NEEDS_CLINGO = {"blocks-world-plans-legal", "counts-as-commented"}


if __name__ == "__main__":
    sys.exit(run_listed(sys.argv, CASES, __doc__, lambda name: name in NEEDS_CLINGO))
