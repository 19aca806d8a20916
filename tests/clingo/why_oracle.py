#!/usr/bin/env python3
"""--why against a checker: every atom of every answer set of random models and of the examples.

Usage:
    why_oracle.py MODASP [COUNT [SEED]]    exit 0 pass, 1 failure, 77 skipped (no clingo on PATH)

For each model (COUNT random theories of run_models.py, translated with -p, two small models of
shapes they lack, and two bundled examples), its clingo program (`--clingo`) is solved by clingo with
every atom shown, for all of its full answer sets. Then, for each atom of any of them, `--solve=0 --json --why=ATOM` is run
and what it says of each answer is checked against a full answer set M whose shown atoms are that
answer's (one of them must pass), with clingo alone and the program's own lines:
  - holds: the atom is in M; the root node gives it; each node's rule (its program line with the
    node's values put in for its variables) has its body true in M (clingo evaluates it over M as
    facts), its head gives the node's atom, and the node has one child for each atom of a positive
    literal of that body, no more; so leaves are facts, choices and instances whose body holds by
    negative parts and comparisons alone; following children never comes back to a node (no atom
    below itself);
  - does not hold: the atom is not in M; each candidate's literals before the named one are true and
    the named one false in M (-1: the whole body holds and the rule is a choice or a disjunction);
    no candidate at all only where no ground rule of the program (`clingo --text`) has the atom in
    its head;
  - "forced" comes exactly when the atom is in every full answer set, and its set is irreducible:
    with the atom ruled out, the program with only the named constraints and conditions has no answer
    set, and without any one of them it has one (as explain_oracle.py checks --explain).
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import run_models  # noqa: E402
from explain_oracle import condition_lines, oracle_arguments  # noqa: E402

EXAMPLES = ["examples/colouring_choice.ma", "examples/blocks_plan.ma"]
# Shapes the random theories lack: a choice whose element has a condition, an aggregate in a body.
FIXED = [
    ("choice-condition.ma", [], ":- sorts node; colour.\n:- objects 1, 2 :: node; red, blue :: colour.\n"
     ":- constants paint(node) :: colour; warm(colour) :: boolean.\n:- variables X :: node; C :: colour.\n"
     "warm(red).\nwarm(blue) = false.\n{paint(X) = C : warm(C)}.\n"),
    ("aggregate-body.ma", ["-p"], ":- constants a, b, c, d :: boolean.\n{a}. {b}.\nc <- 1{a, b}.\nd <- c & not b.\n"),
]
ENV = {k: v for k, v in os.environ.items() if k != "MODASP_CLINGO"}


def split_top(text, seps):
    """The parts of a text at the separators that stand outside brackets and strings."""
    parts, depth, start, i, in_string = [], 0, 0, 0, False
    while i < len(text):
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif depth == 0 and text.startswith(seps, i):
            parts.append(text[start:i].strip())
            start = i + len(seps)
            i = start
            continue
        i += 1
    parts.append(text[start:].strip())
    return parts


def substitute(text, values):
    """The text with each variable replaced by its value (whole names only, outside strings)."""
    out, i = [], 0
    while i < len(text):
        if text[i] == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
            continue
        m = re.match(r"[A-Za-z0-9_']+", text[i:])
        if m:
            word = m.group(0)
            out.append(values.get(word, word))
            i += len(word)
            continue
        out.append(text[i])
        i += 1
    return "".join(out)


def rule_parts(line):
    """(kind, head elements as (atom, condition), body literals) of a program line."""
    line = line.strip()[:-1]
    at = split_top(line, ":-")
    head, body = at[0], (at[1] if len(at) > 1 else "")
    literals = [l for l in split_top(body, ",") if l] if body else []
    if "{" in head:
        inner = head[head.index("{") + 1:head.rindex("}")]
        elements = []
        for e in split_top(inner, ";"):
            parts = split_top(e, ":")
            elements.append((parts[0], parts[1] if len(parts) > 1 else ""))
        return "choice", elements, literals
    elements = [(e, "") for e in split_top(head, ";")]
    return ("disjunction" if len(elements) > 1 else "atom"), elements, literals


def positive_atom(literal):
    """The atom of a positive literal, or None (negations, comparisons, aggregates)."""
    if literal.startswith("not ") or re.search(r"[{#<>=!]", literal):
        return None
    return literal


def falsity(literal):
    """A literal that holds exactly where this one does not."""
    if literal.startswith("not not "):
        return "not " + literal[8:]
    if literal.startswith("not "):
        return literal[4:]
    return "not " + literal


def clingo_atoms(program, models="0"):
    """The answer sets of a program (all, or at most `models`), each a set of atom texts."""
    p = subprocess.run(["clingo", "--outf=2", "--eq=0", models], input=program, capture_output=True, text=True)
    if p.returncode not in (10, 20, 30):
        raise RuntimeError(f"clingo failed ({p.returncode}): {p.stderr}\n{program}")
    doc = json.loads(p.stdout)
    return [set(w.get("Value", [])) for call in doc["Call"] for w in call.get("Witnesses", [])]


class Model:
    def __init__(self, name, options, text, tmp):
        self.name, self.options = name, options
        self.path = os.path.join(tmp, name.replace("/", "_"))
        with open(self.path, "w") as f:
            f.write(text)
        self.text = text
        p = subprocess.run([MODASP, "--clingo", "--warn=none", *options, self.path], capture_output=True, text=True,
                           env=ENV)
        if p.returncode != 0:
            raise RuntimeError(f"--clingo failed: {p.stderr}")
        self.program = p.stdout.splitlines()
        hidden = [l for l in self.program if not l.startswith("#show")]
        self.full = clingo_atoms("\n".join(hidden) + "\n")
        self.shown = {m.group(1) for l in self.program for m in [re.match(r"#show (\w+/\d+)\.$", l)] if m}
        # The declared constants: name -> (arity of the value atom, boolean).
        self.constants = {}
        for l in self.program:
            m = re.match(r":- not 1?\{(\w+)\(([^)]*)\) : (\w+)\(UTIL_VAR_\)\}1", l)
            if m:
                self.constants[m.group(1)] = (len(m.group(2).split(",")), m.group(3) == "boolean")
        ground = subprocess.run(["clingo", "--text"], input="\n".join(self.program) + "\n", capture_output=True,
                                text=True).stdout
        self.ground_heads = set()
        for l in ground.splitlines():
            head = split_top(l.rstrip("."), ":-")[0]
            for e in split_top(head.strip("{}"), ";") + split_top(head, "|"):
                self.ground_heads.add(split_top(e, ":")[0].strip())

    def signature(self, atom):
        name = atom.split("(")[0]
        args = split_top(atom[len(name) + 1:-1], ",") if "(" in atom else []
        return name, args

    def model_terms(self, atom):
        """The atom as --why reads it, or None for an atom of the translation's own."""
        name, args = self.signature(atom)
        if name.startswith("_"):
            return None
        if name in self.constants and self.constants[name][0] == len(args):
            inner = f"{name}({','.join(args[:-1])})" if len(args) > 1 else name
            if self.constants[name][1]:
                return inner if args[-1] == "true" else "-" + inner
            return f"{inner} = {args[-1]}"
        return atom

    def projection(self, m):
        return {a for a in m if "/".join([self.signature(a)[0], str(len(self.signature(a)[1]))]) in self.shown}

    def answer_atoms(self, answer):
        """The clingo atoms of an answer of --json."""
        atoms = set(answer["atoms"])
        for key, value in answer["values"].items():
            name = key.split("(")[0]
            args = key[len(name) + 1:-1] if "(" in key else ""
            v = ("true" if value else "false") if isinstance(value, bool) else value
            atoms.add(f"{name}({args + ',' if args else ''}{v})")
        return atoms


def evaluate(model, m, rules):
    """The atoms of __c/2 and __v/3 that clingo derives from rules over the atoms of m as facts (with
    the program's #const lines)."""
    consts = [l for l in model.program if l.startswith("#const ")]
    program = "\n".join(consts + [f"{a}." for a in sorted(m)] + rules) + "\n#show __c/2.\n#show __v/3.\n"
    sets = clingo_atoms(program)
    return sets[0] if sets else set()


def check_tree(model, why, m):
    nodes = why["nodes"]
    target = why["target"]
    if not nodes or nodes[0]["program_atom"] != target or target not in m:
        return "the root does not give the atom, or it is not in the answer"
    rules, expected = [], []
    for i, n in enumerate(nodes):
        line = model.program[n["program_line"] - 1]
        kind, elements, literals = rule_parts(substitute(line, n["values"]))
        literals = [l for l in split_top(elements[n["element"]][1], ",") if l] + literals
        if n["kind"] != (kind if kind != "atom" else ("rule" if literals else "fact")):
            return f"node {i} says {n['kind']} of {line}"
        if n["program_atom"] not in m:
            return f"node {i}'s atom {n['program_atom']} is not in the answer"
        body = ", ".join(literals)
        rules.append(f"__c({i},body)" + (f" :- {body}." if body else "."))
        for e, cond in elements:
            rules.append(f"__v({i},head,{e})" + (f" :- {cond}." if cond else "."))
        for j, l in enumerate(literals):
            a = positive_atom(l)
            if a:
                rules.append(f"__v({i},pos,{a}).")
        expected.append(n)
    got = evaluate(model, m, rules)
    for i, n in enumerate(nodes):
        if f"__c({i},body)" not in got:
            return f"node {i} ({n['text']}, {n['values']}): its body does not hold in the answer"
        heads = {a[len(f"__v({i},head,"):-1] for a in got if a.startswith(f"__v({i},head,")}
        if n["program_atom"] not in heads:
            return f"node {i}: its rule's head {heads} does not give {n['program_atom']}"
        positive = {a[len(f"__v({i},pos,"):-1] for a in got if a.startswith(f"__v({i},pos,")}
        children = {nodes[c]["program_atom"] for c in n["children"]}
        if positive != children:
            return f"node {i}: positive body atoms {positive}, children {children}"
    # No atom below itself: the children never lead back (an explicit stack; colours 1 open, 2 done).
    colour = [0] * len(nodes)
    for start in range(len(nodes)):
        if colour[start]:
            continue
        stack = [(start, 0)]
        colour[start] = 1
        while stack:
            k, at = stack.pop()
            if at < len(nodes[k]["children"]):
                stack.append((k, at + 1))
                c = nodes[k]["children"][at]
                if colour[c] == 1:
                    return f"node {c} lies below itself"
                if colour[c] == 0:
                    colour[c] = 1
                    stack.append((c, 0))
            else:
                colour[k] = 2
    return None


def check_why_not(model, why, m):
    target = why["target"]
    if target in m:
        return "says the atom does not hold, and it is in the answer"
    if not why["candidates"]:
        return f"nothing can give {target}, but a ground rule has it in its head" if target in model.ground_heads else None
    rules = []
    for i, c in enumerate(why["candidates"]):
        line = model.program[c["program_line"] - 1]
        kind, elements, literals = rule_parts(substitute(line, c["values"]))
        condition = elements[c["element"]][1]
        literals = [l for l in split_top(condition, ",") if l] + literals
        j = c["literal"]
        if j < 0:
            if kind == "atom":
                return f"candidate {i}: a rule of one head atom whose body holds, yet {target} is not in the answer"
            rules.append(f"__c({i},holds) :- {', '.join(literals)}." if literals else f"__c({i},holds).")
            continue
        before = literals[:j]
        if re.search(r"(?<![\w'])_*[A-Z]", literals[j]):
            # Its other variables: no value of them makes it true.
            rules.append(f"__s({i}) :- {', '.join(before + [literals[j]])}.")
            rules.append(f"__c({i},holds) :- {', '.join(before + [f'not __s({i})'])}.")
        else:
            rules.append(f"__c({i},holds) :- {', '.join(before + [falsity(literals[j])])}.")
    got = evaluate(model, m, rules)
    for i, c in enumerate(why["candidates"]):
        if f"__c({i},holds)" not in got:
            return f"candidate {i} ({c['text']}, {c['values']}, literal {c['literal']}): not as it says"
    return None


def check_forced(model, target, forced):
    everywhere = all(target in m for m in model.full)
    if everywhere != (forced is not None):
        return f"forced is {forced is not None}, and the atom is in every answer set: {everywhere}"
    if forced is None:
        return None
    lines = model.text.splitlines()
    written = [i for i, l in enumerate(lines) if l.startswith("<- ")]

    def solve(kept_lines, kept_conditions):
        edited = [l for i, l in enumerate(lines) if i not in written or i in kept_lines]
        # A file of its own: the atoms of a model are checked in several threads at once.
        with tempfile.NamedTemporaryFile("w", suffix=".ma", dir=os.path.dirname(model.path), delete=False) as f:
            f.write("\n".join(edited) + "\n")
            path = f.name
        p = subprocess.run([MODASP, "--clingo", "--warn=none", *model.options, path], capture_output=True, text=True,
                           env=ENV)
        program = [l for l in p.stdout.splitlines()
                   if not condition(l) or any(test(l) for test in kept_conditions)] + [f":- {target}."]
        return bool(clingo_atoms("\n".join(program) + "\n", "1"))

    notes = forced["by"]
    if len(notes) == 1 and notes[0]["line"] is None:
        return None if not solve([], []) else "says the rules alone force it, and without every constraint they do not"
    # Each note as what keeps it: a written constraint's line, or a test of a condition's lines.
    kept = []
    for n in notes:
        test = condition_lines(n["text"])
        if not test and n["line"] - 1 not in written:
            return f"names {n}, which is no constraint"
        kept.append(test or n["line"] - 1)

    def solve_kept(items):
        return solve([x for x in items if not callable(x)], [x for x in items if callable(x)])

    if solve_kept(kept):
        return f"with only {notes} the atom's other values still have an answer set"
    for k in range(len(kept)):
        if not solve_kept(kept[:k] + kept[k + 1:]):
            return f"{notes[k]['text']!r} can go: the set is not irreducible"
    return None


def condition(line):
    return re.match(r":- not 1?\{\w+\(", line) is not None or re.match(r":- \w+\(UTIL_VAR_", line) is not None


def check_atom(model, atom):
    """The faults of what --why says of one atom, over every answer."""
    asked = model.model_terms(atom)
    if asked is None:
        return []
    p = subprocess.run([MODASP, "--solve=0", "--json", "--warn=none", f"--why={asked}", *model.options, model.path],
                       capture_output=True, text=True, env=ENV)
    where = f"{model.name} {' '.join(model.options)} --why={asked}: "
    if p.returncode not in (10, 30):
        return [where + f"status {p.returncode}: {p.stderr}"]
    doc = json.loads(p.stdout)
    faults = []
    for k, answer in enumerate(doc["answers"]):
        why = dict(answer["why"], target=atom)
        shown = model.answer_atoms(answer)
        fitting = [m for m in model.full if model.projection(m) == shown]
        if not fitting:
            faults.append(where + f"answer {k + 1} is no answer set's")
            continue
        said = [(check_tree if why["holds"] else check_why_not)(model, why, m) for m in fitting]
        if all(said):
            faults.append(where + f"answer {k + 1}: {said[0]}")
    if len(doc["answers"]) != len({frozenset(model.projection(m)) for m in model.full}):
        faults.append(where + f"{len(doc['answers'])} answers, not the program's")
    fault = check_forced(model, atom, doc.get("forced"))
    if fault:
        faults.append(where + fault)
    return faults


def main():
    global MODASP
    arguments = oracle_arguments(__doc__, 60, 7)
    if isinstance(arguments, int):
        return arguments
    MODASP, count, seed = arguments
    with tempfile.TemporaryDirectory(prefix="modasp-why-") as tmp:
        models = []
        for i, (text, _) in enumerate(run_models.random_theories(count=count, seed=seed)):
            models.append(Model(f"theory{i}.ma", ["-p"], text, tmp))
        models += [Model(name, options, text, tmp) for name, options, text in FIXED]
        for path in EXAMPLES:
            with open(os.path.join(TOP, path)) as f:
                models.append(Model(path, [], f.read(), tmp))
        work = [(m, a) for m in models if m.full for a in sorted(set().union(*m.full))]
        faults = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for result in pool.map(lambda w: check_atom(*w), work):
                faults += result
    for f in faults:
        print(f)
    print(f"{len(work)} atoms of {sum(1 for m in models if m.full)} models with answer sets, {len(faults)} faults")
    return 1 if faults else 0


MODASP = None

if __name__ == "__main__":
    sys.exit(main())
