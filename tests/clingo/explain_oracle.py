#!/usr/bin/env python3
"""--explain against an oracle: random unsatisfiable models, each explanation checked with clingo.

Usage:
    explain_oracle.py MODASP [COUNT [SEED]]    exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

Each model is a few statements over three boolean constants: constraints `<- F.` (some over
several lines, some long), rules, formulas, choices; half of them translated with -p. Models with an answer set are passed
over until COUNT unsatisfiable ones are found. What `--solve --explain --json` names is then
checked with clingo alone, on edited copies:
  - a written constraint is taken out by deleting it from the model; a declaration's
    condition, which no edit of the model can take out, by deleting its lines from the clingo
    program of the model (the shapes the translation gives them are known below);
  - the model with only the named candidates has no answer set, and without any one of them it has
    one (the set is irreducible);
  - "the rules alone have no answer set" holds when the model without any candidate has none.
"""
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
ATOMS = "abc"
DECLARATION = ":- constants a, b, c :: boolean."


def random_models(rng):
    """Endless (options, statements) pairs: the declaration, then two to six statements, a few of
    them over several lines."""
    def factor(depth):
        r = rng.random()
        if depth <= 0 or r < 0.45:
            return rng.choice(ATOMS)
        if r < 0.7:
            return "not " + factor(depth - 1)
        return "(" + formula(depth - 1) + ")"

    def chain(depth):
        text = factor(depth)
        op = rng.choice("&|")  # one operator a chain: no warning about grouping
        for _ in range(rng.choice([0, 0, 1, 1, 2])):
            text += f" {op} {factor(depth)}"
        return text

    def formula(depth):
        text = chain(depth)
        if rng.random() < 0.3:
            text += f" -> {chain(depth)}"
        return text

    while True:
        lines = [DECLARATION]
        for _ in range(rng.randint(2, 6)):
            r = rng.random()
            if r < 0.45:
                text = f"<- {formula(2)}"
                if rng.random() < 0.1:
                    # Long: what it adds holds in every answer set.
                    text += " & not not (a | not a)" * rng.randint(1, 12)
                if rng.random() < 0.25:
                    # Over several lines.
                    text = re.sub(r" ([&|]) ", r" \1\n   ", text, count=rng.randint(1, 3))
                lines.append(text + ".")
            elif r < 0.7:
                lines.append(f"{chain(1)} <- {chain(2)}.")
            elif r < 0.85:
                lines.append(f"{formula(1)}.")
            else:
                lines.append("{" + rng.choice(ATOMS) + "}.")
        yield (["-p"] if rng.random() < 0.5 else []), lines


class Oracle:
    def __init__(self, modasp, tmp):
        self.modasp = modasp
        self.tmp = tmp
        self.env = {k: v for k, v in os.environ.items() if k != "MODASP_CLINGO"}

    def path(self, name, lines):
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        return path

    def program(self, name, options, lines):
        p = subprocess.run([self.modasp, "--clingo"] + options + [self.path(name, lines)],
                           capture_output=True, text=True, env=self.env)
        if p.returncode != 0:
            raise RuntimeError(f"--clingo failed: {p.stderr}")
        return p.stdout.splitlines()

    @staticmethod
    def satisfiable(program):
        # --eq=0: clingo 5.4 can lose answer sets of disjunctive programs otherwise.
        p = subprocess.run(["clingo", "-q", "--eq=0", "1"], input="\n".join(program) + "\n", capture_output=True, text=True)
        if p.returncode not in (10, 20, 30):
            raise RuntimeError(f"clingo failed ({p.returncode}): {p.stderr}")
        return p.returncode != 20

    def explanation(self, name, options, lines):
        p = subprocess.run([self.modasp, "--solve", "--explain", "--json"] + options + [self.path(name, lines)],
                           capture_output=True, text=True, env=self.env)
        return p.returncode, json.loads(p.stdout) if p.stdout.startswith("{") else None


def condition_lines(text):
    """A test of the program's lines for the declaration's condition a note names, or None."""
    m = re.fullmatch(r"every (\w+)(\(.*\))? has (exactly|at most) one value(, true or false| in \w+)", text)
    if m:
        return lambda line, c=m.group(1): re.match(rf":- not 1?\{{{c}\(UTIL_VAR_", line) is not None
    m = re.fullmatch(r"the arguments and the value of every (\w+)(\(.*\))? are in their sorts", text)
    if m:
        return lambda line, c=m.group(1): line.startswith(f":- {c}(UTIL_VAR_")
    return None


def all_conditions(line):
    return any(condition_lines(f"{kind} {c} {rest}")(line)
               for c in ATOMS
               for kind, rest in (("every", "has exactly one value, true or false"),
                                  ("the arguments and the value of every", "are in their sorts")))


def check(oracle, number, options, lines):
    """The faults of one model's explanation (empty: it holds); None when the model has an answer set."""
    name = f"m{number}.ma"
    written = [i for i, l in enumerate(lines) if l.startswith("<- ")]
    first_lines = [1 + sum(l.count("\n") + 1 for l in lines[:i]) for i in range(len(lines))]
    status, document = oracle.explanation(name, options, lines)
    if status in (10, 30):
        return None
    where = f"model {number} ({' '.join(options) or 'no options'}):\n  " + "\n  ".join(lines).replace("\n", "\n  ") + "\n  "
    if status != 20 or document is None or "explanation" not in document:
        return [where + f"status {status}, no explanation: {document}"]
    notes = document["explanation"]

    def solve(kept):
        """Whether the model with only these candidates has an answer set: line numbers of written
        constraints, and tests of a condition's lines."""
        edited = [l for i, l in enumerate(lines) if i not in written or i in kept]
        program = oracle.program(name, options, edited)
        conditions = [k for k in kept if callable(k)]
        return oracle.satisfiable([l for l in program if not all_conditions(l) or any(k(l) for k in conditions)])

    rules_alone = not solve([])
    if len(notes) == 1 and notes[0]["line"] is None:
        if not rules_alone:
            return [where + "says the rules alone have no answer set, but without every candidate there is one"]
        return []
    if rules_alone:
        return [where + f"names {[n['text'] for n in notes]}, but the rules alone have no answer set"]
    named = []
    for n in notes:
        test = condition_lines(n["text"])
        if test:
            named.append(test)
            continue
        i = first_lines.index(n["line"]) if n["line"] in first_lines else -1
        whole = lines[i].replace("\n", " ")
        shown = whole if len(whole) <= 200 else whole[:200] + "..."
        if i not in written or n["text"] != shown or n["column"] != 1:
            return [where + f"names {n} as a written constraint, and it is none of them"]
        named.append(i)
    faults = []
    if solve(named):
        faults.append(where + f"names {[n['text'] for n in notes]}, but with only these the model has an answer set")
    for k, n in enumerate(notes):
        if not solve(named[:k] + named[k + 1:]):
            faults.append(where + f"names {n['text']!r}, but without it the named set still has no answer set")
    return faults


def oracle_arguments(usage, count, seed):
    """MODASP [COUNT [SEED]] of an oracle's command line, as (modasp, count, seed), or the exit status
    when it cannot run: 2 without MODASP, skipped without clingo."""
    if len(sys.argv) < 2:
        print(usage)
        return 2
    if not shutil.which("clingo"):
        print("skipped: no clingo on PATH")
        return SKIP
    return (os.path.abspath(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else count,
            int(sys.argv[3]) if len(sys.argv) > 3 else seed)


def main():
    arguments = oracle_arguments(__doc__, 200, 31)
    if isinstance(arguments, int):
        return arguments
    modasp, count, seed = arguments
    models = random_models(random.Random(seed))
    checked, faults = 0, []
    with tempfile.TemporaryDirectory(prefix="modasp-explain-") as tmp, \
            concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        oracle = Oracle(modasp, tmp)
        tried = 0
        while checked < count and tried < 50 * count:
            batch = [(tried + i, *next(models)) for i in range(max(8, count - checked))]
            tried += len(batch)
            for result in pool.map(lambda m: check(oracle, *m), batch):
                if result is None or checked >= count:
                    continue
                checked += 1
                faults += result
    for f in faults:
        print(f)
    print(f"{checked} unsatisfiable models of {tried} tried, {len(faults)} faults")
    return 1 if faults or checked < count else 0


if __name__ == "__main__":
    sys.exit(main())
