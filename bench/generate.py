#!/usr/bin/env python3
"""Generate valid modasp models of a given shape and size for the benchmark.

    python3 bench/generate.py SHAPE SIZE -o FILE [--seed S]

Shapes sized in bytes (SIZE is a byte count, or a number with a k/M suffix: 1M = 10^6 bytes); the file
ends at the first statement boundary at or past the target (one-rule shapes stop adding elements there):

  rules        a rules-heavy model: modules of sorts (with supersorts), objects (names, integers, ranges),
               constants (with and without arguments, boolean and other value sorts), variables, and a
               few hundred rules each mixing equalities on declared constants, comparisons, arithmetic
               with every operator, aggregates (bounds, colon parts, negated elements, nesting),
               implications, conjunction, disjunction, every negation, parentheses, comments and
               directive lines.
  rules-clingo the same without what clingo mode refuses (aggregates inside aggregates, chained
               implications), for timing --clingo.
  objects      one object declaration listing N objects of one sort.
  conjunction  one rule whose body is a conjunction of N atoms (declared and undeclared constants).
  constants    N declared constants in many declarations, then rules that use them at random.

Shapes sized by nesting depth (SIZE is N, e.g. 1000000 or 1e6):

  parens       N nested formula parentheses around an atom.
  arith-parens N nested arithmetic parentheses on the right of an equality.
  minus        a chain of N unary minuses on the right of an equality.
  aggregates   N nested aggregates.

The output depends only on the shape, the size and the seed.
"""

import argparse
import random
import sys

BYTE_SHAPES = ("rules", "rules-clingo", "objects", "conjunction", "constants")
DEPTH_SHAPES = ("parens", "arith-parens", "minus", "aggregates")
SHAPES = BYTE_SHAPES + DEPTH_SHAPES
DEFAULT_SEED = 20240611


class Sink:
    """Buffered writer that counts the bytes written (all text is ASCII)."""

    def __init__(self, stream):
        self.stream = stream
        self.parts = []
        self.pending = 0
        self.size = 0

    def write(self, text):
        self.parts.append(text)
        n = len(text)
        self.pending += n
        self.size += n
        if self.pending >= 1 << 20:
            self.flush()

    def flush(self):
        if self.parts:
            self.stream.write("".join(self.parts))
            self.parts = []
            self.pending = 0


# ---------------------------------------------------------------------------------------------
# rules: a realistic model made of modules; module k has its own sorts, objects, constants,
# variables and rules, and its rules also refer to the constants of the module before it.


class Module:
    def __init__(self, rng, k, clingo=False):
        self.rng = rng
        # Only what clingo mode translates: no aggregate inside an aggregate, no implications
        # chained without parentheses.
        self.clingo = clingo
        self.k = k
        s = str(k)
        self.s = s
        self.agents = ["ann" + s, "bob" + s, "cid" + s, "dee" + s, "eve" + s]
        self.places = ["home" + s, "shop" + s, "park" + s, "dock" + s]
        self.vehicles = ["car" + s, "van" + s]
        self.A, self.B = "A" + s, "B" + s
        self.T, self.U = "T" + s, "U" + s
        self.L, self.M = "L" + s, "M" + s
        self.V, self.N = "V" + s, "N" + s
        self.steps = rng.randint(3, 40)

    # --- declarations -------------------------------------------------------------------------

    def declarations(self):
        s = self.s
        text = ("% module @: agents moving between places with vehicles\n"
                ":- sorts agent@; place@; vehicle@;\n"
                "   thing@ >> agent@; thing@ >> vehicle@; step@; level@; slot@.\n"
                ":- objects AGENTS :: agent@;\n"
                "   PLACES :: place@; VEHICLES :: vehicle@;\n"
                "   0..STEPS :: step@; 1, 2, low@..high@ :: level@; 1..n@-1 :: slot@.\n"
                "#const n@ = NVAL.\n"
                ":- constants at@(agent@, step@) :: place@;\n"
                "   in@(agent@, vehicle@, step@), moved@(agent@, step@) :: boolean;\n"
                "   busy@(agent@) :: boolean; fuel@(vehicle@) :: level@;\n"
                "   open@, rain@ :: boolean; cap@ :: level@.\n"
                ":- variables A@, B@ :: agent@; T@, U@ :: step@; L@, M@ :: place@;\n"
                "   V@ :: vehicle@; N@ :: level@.\n")
        text = (text.replace("AGENTS", ", ".join(self.agents))
                .replace("PLACES", ", ".join(self.places))
                .replace("VEHICLES", ", ".join(self.vehicles))
                .replace("STEPS", str(self.steps))
                .replace("NVAL", str(self.rng.randint(2, 9)))
                .replace("@", s))
        if self.k % 7 == 3:
            text += "%%*\n.\n*%\n"
        return text

    def directives(self):
        s = self.s
        return "#show at%s/3.\n#show moved%s/3.\n#hide reach%s/2.\n" % (s, s, s)

    # --- pieces of rules ----------------------------------------------------------------------

    def var_step(self):
        return self.T if self.rng.random() < 0.7 else self.U

    def agent_term(self):
        r = self.rng.random()
        if r < 0.6:
            return self.A
        if r < 0.8:
            return self.B
        return self.rng.choice(self.agents)

    def place_term(self):
        r = self.rng.random()
        if r < 0.5:
            return self.L
        if r < 0.7:
            return self.M
        return self.rng.choice(self.places)

    def step_term(self):
        r = self.rng.random()
        if r < 0.55:
            return self.var_step()
        if r < 0.8:
            return "%s + 1" % self.var_step()
        if r < 0.9:
            return "%s - 1" % self.var_step()
        return str(self.rng.randint(0, self.steps))

    def factor(self, depth):
        """An arithmetic operand; may start with anything, so it is used only after an operator."""
        rng = self.rng
        r = rng.random()
        if depth <= 0 or r < 0.45:
            return rng.choice((self.T, self.U, self.N, str(rng.randint(0, 99)), "cap" + self.s,
                               "fuel%s(%s)" % (self.s, self.V)))
        if r < 0.65:
            return "(" + self.expr(depth - 1) + ")"
        if r < 0.75:
            return rng.choice(("abs(", "#abs(")) + self.expr(depth - 1) + ")"
        if r < 0.85:
            return "-" + self.factor(depth - 1)
        return self.expr(depth - 1)

    OPS = (" + ", " - ", " * ", " / ", " #div ", " mod ", " \\ ", " #mod ", " ** ", " #pow ")

    def expr(self, depth):
        """An arithmetic expression that begins with a plain term (a variable, number or atom)."""
        rng = self.rng
        head = rng.choice((self.T, self.U, self.N, str(rng.randint(0, 99)), "cap" + self.s,
                           "fuel%s(%s)" % (self.s, self.V)))
        parts = [head]
        for _ in range(rng.randint(0, 3 if depth > 0 else 1)):
            parts.append(rng.choice(self.OPS))
            parts.append(self.factor(depth))
        return "".join(parts)

    def rhs(self):
        """Right side of a comparison: any arithmetic, unary minus and parentheses included."""
        return self.factor(2) if self.rng.random() < 0.5 else self.expr(2)

    def atom(self):
        """An atom standing alone (read as atom = true)."""
        rng = self.rng
        s = self.s
        r = rng.random()
        if r < 0.3:
            return "moved%s(%s, %s)" % (s, self.agent_term(), self.step_term())
        if r < 0.45:
            return "busy%s(%s)" % (s, self.agent_term())
        if r < 0.55:
            return rng.choice(("open", "rain")) + s
        if r < 0.7:
            return "in%s(%s, %s, %s)" % (s, self.agent_term(), self.V, self.step_term())
        if r < 0.8:
            return "reach%s(%s, %s)" % (s, self.place_term(), self.place_term())
        if r < 0.88:
            return "link%s(%s, %s)" % (s, self.place_term(), self.place_term())
        if r < 0.94:
            return "slot%s(1..n%s)" % (s, s)
        if self.k > 0:
            p = str(self.k - 1)
            return "moved%s(%s, %d)" % (p, rng.choice(("ann", "bob")) + p, rng.randint(0, 3))
        return "step%s(%s)" % (s, self.var_step())

    def value_equality(self):
        """An equality whose left side is a declared constant (a value atom in the output)."""
        rng = self.rng
        s = self.s
        r = rng.random()
        if r < 0.45:
            return "at%s(%s, %s) = %s" % (s, self.agent_term(), self.step_term(), self.place_term())
        if r < 0.6:
            return "fuel%s(%s) = %s" % (s, self.V, rng.choice((self.N, "1", "2", "low" + s)))
        if r < 0.7:
            return "cap%s = %s" % (s, rng.choice((self.N, "2", "high" + s)))
        if r < 0.8:
            return "busy%s(%s) = %s" % (s, self.agent_term(), rng.choice(("true", "false")))
        if r < 0.9 and self.k > 0:
            p = str(self.k - 1)
            return "at%s(%s, %d) = %s" % (p, "ann" + p, rng.randint(0, 3), "home" + p)
        return "moved%s(%s, %s) = %s" % (s, self.agent_term(), self.var_step(), rng.choice(("true", "false")))

    def comparison(self):
        rng = self.rng
        r = rng.random()
        if r < 0.2:
            return "%s != %s" % (self.A, self.B)
        if r < 0.3:
            return "%s == %s" % (self.L, self.M)
        if r < 0.4:
            return "%s = %s" % (self.var_step(), self.rhs())
        op = rng.choice((" < ", " <= ", " > ", " >= ", " != ", " = ", " == "))
        return self.expr(1) + op + self.rhs()

    def aggregate(self, depth=1):
        rng = self.rng
        s = self.s
        elems = []
        for _ in range(rng.randint(1, 4)):
            r = rng.random()
            if r < 0.4:
                e = self.atom()
            elif r < 0.65:
                e = self.value_equality()
            elif r < 0.8:
                e = self.comparison()
            elif r < 0.85 and depth > 0 and not self.clingo:
                e = self.aggregate(depth - 1)
            else:
                e = self.atom()
            if rng.random() < 0.3:
                e = "not " + e
            elems.append(e)
        body = ", ".join(elems)
        if rng.random() < 0.6:
            conds = []
            for _ in range(rng.randint(1, 3)):
                r = rng.random()
                if r < 0.4:
                    conds.append("agent%s(%s)" % (s, self.A))
                elif r < 0.7:
                    conds.append(self.comparison())
                else:
                    conds.append("step%s(%s)" % (s, self.T))
            body += " : " + " : ".join(conds)
        lo = rng.random()
        hi = rng.random()
        text = "{" + body + "}"
        if lo < 0.5:
            text = rng.choice((str(rng.randint(0, 3)), "n" + s, "low" + s)) + text
        if hi < 0.5:
            text = text + rng.choice((str(rng.randint(1, 6)), "n" + s, "high" + s))
        return text

    def leaf(self):
        r = self.rng.random()
        if r < 0.35:
            return self.atom()
        if r < 0.6:
            return self.value_equality()
        if r < 0.85:
            return self.comparison()
        return self.aggregate()

    def formula(self, depth):
        """A formula of conjunctions, disjunctions, negations and parentheses."""
        rng = self.rng
        r = rng.random()
        if depth <= 0 or r < 0.35:
            leaf = self.leaf()
            n = rng.random()
            if n < 0.12:
                return "not " + leaf
            if n < 0.16:
                return "~" + leaf
            if n < 0.20 and not leaf.startswith(("{", "0", "1", "2", "3", "n", "l", "-")):
                return "-" + leaf
            return leaf
        if r < 0.75:
            parts = [self.formula(depth - 1)]
            for _ in range(rng.randint(1, 3)):
                parts.append(" & " if rng.random() < 0.75 else " | ")
                parts.append(self.formula(depth - 1))
            return "".join(parts)
        if r < 0.9:
            return "(" + self.formula(depth - 1) + ")"
        return rng.choice(("not ", "~")) + "(" + self.formula(depth - 1) + ")"

    def head(self):
        rng = self.rng
        r = rng.random()
        if r < 0.5:
            return self.value_equality()
        if r < 0.75:
            return self.atom()
        if r < 0.9:
            return self.atom() + " | " + self.atom()
        return "not " + self.atom()

    def rule(self):
        rng = self.rng
        r = rng.random()
        if r < 0.45:
            text = self.head() + " <- " + self.formula(2)
        elif r < 0.65:
            text = "<- " + self.formula(2)
        elif r < 0.75:
            text = self.formula(1) + " -> " + self.head()
        elif r < 0.8 and self.clingo:
            text = self.head() + " <- " + self.formula(1) + " & " + self.formula(1)
        elif r < 0.8:
            text = self.head() + " <- " + self.formula(1) + " <- " + self.formula(1)
        elif r < 0.88:
            text = "<- not " + self.aggregate() + " & " + self.formula(1)
        elif r < 0.95:
            text = self.head()
        else:
            text = "(" + self.formula(1) + ") -> " + self.head()
        if len(text) > 100 and rng.random() < 0.5:
            # break long rules over two lines, as people write them
            cut = text.find(" & ", 50)
            if cut > 0:
                text = text[:cut] + " &\n    " + text[cut + 3:]
        return text + ".\n"


def gen_rules(sink, target, rng, clingo=False):
    sink.write("% rules-heavy benchmark model (generated)\n")
    k = 0
    while sink.size < target:
        m = Module(rng, k, clingo)
        sink.write(m.declarations())
        for i in range(rng.randint(100, 300)):
            if rng.random() < 0.02:
                sink.write("%% rule group %d of module %d\n" % (i, k))
            sink.write(m.rule())
            if sink.size >= target:
                break
        sink.write(m.directives())
        k += 1
    sink.write("#BEGIN_ASP\ndone_all :- not fail.\n#END_ASP.\n")


# ---------------------------------------------------------------------------------------------
# objects: one declaration, one sort


def gen_objects(sink, target, rng):
    sink.write(":- sorts item.\n:- objects ")
    i = 0
    line = []
    while True:
        if rng.random() < 0.1:
            line.append(str(rng.randint(0, 10 ** 6)))
        else:
            line.append("o%d_%s" % (i, rng.choice(("red", "blue", "x", "node", "k"))))
        i += 1
        if len(line) == 12:
            sink.write(", ".join(line) + ",\n  ")
            line = []
            if sink.size >= target:
                break
    if line:
        sink.write(", ".join(line) + ",\n  ")
    sink.write("last_item, 1..%d :: item.\n" % rng.randint(10, 1000))


# ---------------------------------------------------------------------------------------------
# conjunction: one rule with N conjuncts


def gen_conjunction(sink, target, rng):
    sink.write(":- sorts item.\n:- objects 0..1000 :: item.\n"
               ":- constants p(item), r(item, item) :: boolean; v(item) :: item; g :: boolean.\n"
               ":- variables X, Y :: item.\n")
    sink.write("g <- ")
    i = 0
    line = []
    while True:
        r = rng.random()
        if r < 0.3:
            a = "p(%d)" % (i % 1000)
        elif r < 0.55:
            a = "r(%d, X)" % (i % 1000)
        elif r < 0.75:
            a = "q%d(Y)" % (i % 5000)
        elif r < 0.9:
            a = "v(%d) = X" % (i % 1000)
        else:
            a = "not p(%d)" % (i % 1000)
        line.append(a)
        i += 1
        if len(line) == 10:
            sink.write(" & ".join(line) + " &\n  ")
            line = []
            if sink.size >= target:
                break
    if line:
        sink.write(" & ".join(line) + " &\n  ")
    sink.write("X != Y.\n")


# ---------------------------------------------------------------------------------------------
# constants: N declared constants, then rules that use them
#
# Constant c<i> has a shape fixed by i % 5: arity 0 boolean, arity 1 with value sort s<..>,
# arity 2 boolean, arity 1 boolean, arity 3 with value sort s<..>.

N_SORTS = 8


def const_arity(i):
    return (0, 1, 2, 1, 3)[i % 5]


def const_decl(i):
    a = const_arity(i)
    args = ", ".join("s%d" % ((i + j) % N_SORTS) for j in range(a))
    name = "c%d" % i
    if a:
        name += "(" + args + ")"
    value = "boolean" if i % 5 in (0, 2, 3) else "s%d" % (i % N_SORTS)
    return name, value


def const_use(i, rng, wrong=False):
    a = const_arity(i)
    if wrong:
        a = (a + 1) % 4
    args = [rng.choice(("X", "Y", "Z", "o%d" % rng.randint(0, 9), str(rng.randint(0, 9))))
            for _ in range(a)]
    text = "c%d" % i
    if args:
        text += "(" + ", ".join(args) + ")"
    return text


def gen_constants(sink, target, rng):
    sink.write(":- sorts " + "; ".join("s%d" % j for j in range(N_SORTS)) + ".\n")
    sink.write(":- objects " + "; ".join("o0, o1, o2, o3, o4, 0..9 :: s%d" % j for j in range(N_SORTS)) + ".\n")
    sink.write(":- variables X, Y, Z :: s0.\n")
    half = target // 2
    n = 0
    while sink.size < half:
        group = []
        for _ in range(rng.randint(5, 30)):
            name, value = const_decl(n)
            n += 1
            if rng.random() < 0.2 and const_decl(n)[1] == value:
                # two constants of one value sort in one group: "a, b :: s"
                name2, _ = const_decl(n)
                n += 1
                group.append("%s, %s :: %s" % (name, name2, value))
            else:
                group.append("%s :: %s" % (name, value))
        sink.write(":- constants " + ";\n   ".join(group) + ".\n")
    sink.write("%% %d constants declared above\n" % n)
    while True:
        for _ in range(100):
            body = []
            for _ in range(rng.randint(1, 5)):
                i = rng.randrange(n)
                r = rng.random()
                if r < 0.08:
                    body.append(const_use(i, rng, wrong=True))
                elif i % 5 in (1, 4):
                    body.append("%s = %s" % (const_use(i, rng), rng.choice(("X", "o1", "3"))))
                elif r < 0.3:
                    body.append("not " + const_use(i, rng))
                else:
                    body.append(const_use(i, rng))
            i = rng.randrange(n)
            if i % 5 in (1, 4):
                head = "%s = %s" % (const_use(i, rng), rng.choice(("Y", "o2", "4")))
            else:
                head = const_use(i, rng)
            sink.write(head + " <- " + " & ".join(body) + ".\n")
        if sink.size >= target:
            break


# ---------------------------------------------------------------------------------------------
# nesting shapes


def gen_parens(sink, n, rng):
    sink.write(":- constants p :: boolean.\n")
    sink.write("(" * n + "p" + ")" * n + ".\n")


def gen_arith_parens(sink, n, rng):
    sink.write("X = " + "(" * n + "Y + 1" + ")" * n + ".\n")


def gen_minus(sink, n, rng):
    sink.write("X = " + "-" * n + "Y.\n")


def gen_aggregates(sink, n, rng):
    sink.write(":- constants p :: boolean.\n")
    sink.write("{" * n + "p" + "}" * n + ".\n")


def gen_rules_clingo(sink, target, rng):
    gen_rules(sink, target, rng, clingo=True)


GENERATORS = {
    "rules-clingo": gen_rules_clingo,
    "rules": gen_rules,
    "objects": gen_objects,
    "conjunction": gen_conjunction,
    "constants": gen_constants,
    "parens": gen_parens,
    "arith-parens": gen_arith_parens,
    "minus": gen_minus,
    "aggregates": gen_aggregates,
}


def parse_size(text):
    """'100M' -> 100000000, '10k' -> 10000, '1e6' -> 1000000, '4096' -> 4096."""
    t = text.strip()
    mult = 1
    suffixes = {"k": 10 ** 3, "K": 10 ** 3, "m": 10 ** 6, "M": 10 ** 6, "g": 10 ** 9, "G": 10 ** 9}
    for suf in ("MB", "mb", "kB", "KB", "kb", "GB", "gb"):
        if t.endswith(suf):
            t = t[:-1]
            break
    if t and t[-1] in suffixes:
        mult = suffixes[t[-1]]
        t = t[:-1]
    value = float(t) * mult
    if value < 1 or value != int(value):
        raise ValueError("bad size: " + text)
    return int(value)


def generate(shape, size, path, seed=DEFAULT_SEED):
    """Write a model of SHAPE and SIZE (bytes or depth) to PATH; return its size in bytes."""
    if shape not in GENERATORS:
        raise ValueError("unknown shape: " + shape)
    rng = random.Random("%s/%d/%d" % (shape, size, seed))
    with open(path, "w", encoding="ascii", newline="\n") as f:
        sink = Sink(f)
        GENERATORS[shape](sink, size, rng)
        sink.flush()
        return sink.size


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shape", choices=SHAPES)
    ap.add_argument("size", help="target bytes (1M, 10M, 100M) or nesting depth N (1e4, 1e6)")
    ap.add_argument("-o", "--output", required=True, help="file to write")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    args = ap.parse_args(argv)
    try:
        size = parse_size(args.size)
    except ValueError as e:
        ap.error(str(e))
    n = generate(args.shape, size, args.output, args.seed)
    print("%s: %d bytes" % (args.output, n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
