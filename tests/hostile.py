#!/usr/bin/env python3
"""Hostile inputs for the translator, generated at test time into a temporary folder.

Usage:
    hostile.py --list                        one case name per line
    hostile.py [--sanitized] BINARY NAME     runs one case: exit 0 on pass, 1 on failure, 77 when skipped

Each case writes its input (some of them tens of megabytes), runs the binary as a user would,
with a time limit (a hang is a failure), and checks standard output, standard error and the exit
status. Where the output can be worked out exactly it is compared byte for byte; for random bytes
the checks are the properties that must hold whatever the bytes: no signal, the expected status,
nothing on standard error, and an output made of well-formed message lines.

--sanitized is for the AddressSanitizer build: the time limits are longer there, and the cases
that run under an address-space limit (ulimit -v) are skipped, since the sanitizer's shadow
memory cannot live under one.
"""
import difflib
import json
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PRELUDE = b"boolean(true;false).\n#hide boolean/1.\n"
HELP = (b"\n-p for partial functions (Cabalar / Balduccini semantics)\n"
        b"-t for weak type declaration (don't enforce functions range/domain)\n"
        b"-y for show types\n"
        b"-d for debug mode\n"
        b"-s for translation into SMT rather than ASP (incomplete)\n"
        b"-h for help (this menu)\n\n")
MORE_OPTIONS = b"modasp: more options: --clingo, --solve, --check, --warn, --json, --horizon, --explain, --consequences, --assume, --why, --hide-false, --lsp, --version; see man modasp\n"
OUT_OF_MEMORY = b"modasp: out of memory\n"
INT_MAX = 2147483647

DEEP = 10 ** 6          # nesting depth and list length of the deep cases
MB = 1000 * 1000
MEMORY_LIMIT = 300 * 1024 * 1024
SKIPPED = 77            # the exit status CTest counts as a skipped test


def program(*statements):
    """The printed program of these statement texts (bytes or str)."""
    return PRELUDE + b"".join((s.encode() if isinstance(s, str) else s) + b"\n" for s in statements)


def syntax_error(line, lexeme=b""):
    return b"%d: syntax error at %s\n" % (line, lexeme)


def invalid_token(line, byte):
    # The lexeme is printed as a C string: a NUL byte prints nothing.
    return b"%d: Invalid token  at %s\n" % (line, b"" if byte == 0 else bytes([byte]))


def line_of(data, offset):
    return data.count(b"\n", 0, offset) + 1


class Failure(Exception):
    pass


class Skip(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Running the binary


class Run:
    def __init__(self, status, stdout, stderr, seconds, args):
        self.status, self.stdout, self.stderr, self.seconds, self.args = status, stdout, stderr, seconds, args


class Context:
    def __init__(self, binary, sanitized, folder):
        self.binary = binary
        self.sanitized = sanitized
        self.folder = folder
        self.timeout = 120.0 if sanitized else 20.0
        self.runs = []

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return name

    def run(self, args, stdin_pieces=None, stdout=None, memory_limit=None, as_nobody=False):
        """Runs the binary in the case folder. stdin_pieces: byte strings and pauses (floats, in
        seconds) written into a pipe on standard input, which is otherwise empty; stdout: a file to
        write to instead of capturing it (e.g. /dev/full); as_nobody: as the user nobody when run as
        root (who may open any file), so that a file's permissions count."""
        out_name = self.path(".stdout")
        err_name = self.path(".stderr")
        preexec = None
        if memory_limit is not None:
            def preexec():
                resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
        out_file = open(stdout if stdout else out_name, "wb")
        err_file = open(err_name, "wb")
        start = time.monotonic()
        try:
            command = [self.binary] + args
            if as_nobody and os.geteuid() == 0:
                command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
            proc = subprocess.Popen(command, cwd=self.folder, preexec_fn=preexec,
                                    stdin=subprocess.PIPE if stdin_pieces is not None else subprocess.DEVNULL,
                                    stdout=out_file, stderr=err_file)
            writer = None
            if stdin_pieces is not None:
                writer = threading.Thread(target=feed, args=(proc.stdin, stdin_pieces), daemon=True)
                writer.start()
            try:
                status = proc.wait(timeout=self.timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure(f"no result within {self.timeout:.0f} s (killed): {describe(args)}")
            if writer:
                writer.join(timeout=5)
        finally:
            out_file.close()
            err_file.close()
        seconds = time.monotonic() - start
        with open(err_name, "rb") as f:
            err = f.read()
        data = b""
        if not stdout:
            with open(out_name, "rb") as f:
                data = f.read()
        run = Run(status, data, err, seconds, args)
        self.runs.append(run)
        if status < 0:
            try:
                name = signal.Signals(-status).name
            except ValueError:
                name = str(-status)
            raise Failure(f"killed by signal {name}: {describe(args)}\n" + show("stderr", err))
        return run


def feed(pipe, pieces):
    try:
        for piece in pieces:
            if isinstance(piece, float):
                time.sleep(piece)
            else:
                pipe.write(piece)
                pipe.flush()
    except BrokenPipeError:
        pass
    finally:
        try:
            pipe.close()
        except BrokenPipeError:
            pass


def describe(args):
    return "modasp " + " ".join(args)


def show(label, data, limit=600):
    head = data[:limit]
    more = f" ... ({len(data)} bytes in all)" if len(data) > limit else ""
    return f"  {label}: {head!r}{more}"


def compare(label, expected, actual):
    """Problem lines for two byte strings; large ones are shown around the first difference."""
    if expected == actual:
        return []
    if len(expected) < 20000 and len(actual) < 20000:
        lines = [f"--- {label} differs (- expected, + actual):"]
        for d in difflib.diff_bytes(difflib.unified_diff, expected.splitlines(True), actual.splitlines(True),
                                     n=2, lineterm=b""):
            if not d.startswith((b"---", b"+++", b"@@")):
                lines.append("  " + d[:1].decode() + " " + repr(d[1:])[1:])
        return lines[:80] + (["  ..."] if len(lines) > 80 else [])
    at = first_difference(expected, actual)
    lo = max(0, at - 80)
    return [f"--- {label} differs: expected {len(expected)} bytes, got {len(actual)}; "
            f"first difference at byte {at} (line {line_of(expected, at)} of the expected output)",
            f"  expected[{lo}:]: {expected[lo:at + 120]!r}",
            f"  actual[{lo}:]:   {actual[lo:at + 120]!r}"]


def first_difference(a, b):
    # Halving on equal prefixes keeps this fast for outputs of many megabytes.
    lo, hi = 0, min(len(a), len(b))
    if a[:hi] == b[:hi]:
        return hi
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if a[:mid] == b[:mid]:
            lo = mid
        else:
            hi = mid
    return lo


def expect(run, stdout=b"", stderr=b"", status=0, data=None):
    # stdout None: not compared (the caller reads it itself).
    problems = [] if stdout is None else compare("stdout", stdout, run.stdout)
    problems += compare("stderr", stderr, run.stderr)
    if run.status != status:
        problems.append(f"--- exit status: expected {status}, got {run.status}")
    if problems:
        head = describe(run.args)
        if data is not None:
            head += f"\n  input: {len(data)} bytes: {data[:100]!r}{' ...' if len(data) > 100 else ''}"
        raise Failure(head + "\n" + "\n".join(problems))


def translate(ctx, data, stdout, status=0, stderr=b"", args=()):
    """Runs the binary on one input file and compares everything exactly."""
    ctx.write("input", data)
    expect(ctx.run(list(args) + ["input"]), stdout, stderr, status, data)


# ---------------------------------------------------------------------------------------------
# The cases

CASES = {}


def case(name):
    def register(function):
        assert re.fullmatch(r"[A-Za-z0-9_-]+", name) and name not in CASES, name
        CASES[name] = function
        return function
    return register


def exact(name, data, stdout=None, status=0, stderr=b"", args=()):
    """A case given by its input and its exact standard output. For big inputs, data is instead a
    function that returns both, so that they are made only when the case runs."""
    @case(name)
    def run_exact(ctx):
        d, o = data() if callable(data) else (data, stdout)
        translate(ctx, d, o, status, stderr, args)


# Empty input, blanks, NUL bytes and bytes from 0x80 up.

exact("empty-file", b"", syntax_error(1), 1)
# Four line feeds among the other blanks: the end of input is on line 5.
exact("blanks-only", b" \t\n\v\f\r\n\n  \n\t", syntax_error(5), 1)
# One blank token of 20 MB, five of every six bytes on the same line.
exact("blanks-20mb", lambda: (b" \t\r\v\f\n" * (20 * MB // 6) + b"p.\n)",
                              program("p = true.") + syntax_error(20 * MB // 6 + 2, b")")), status=1)
exact("nul-alone", b"\0", invalid_token(1, 0) + syntax_error(1), 1)
exact("nul-between-statements", b"p.\n\0\0\nq.\n",
      invalid_token(2, 0) * 2 + program("p = true.", "q = true."), 1)
# The NUL is dropped, so two names stand side by side.
exact("nul-inside-name", b"ab\0cd.", invalid_token(1, 0) + syntax_error(1, b"cd"), 1)
exact("nul-many", b"\0" * 100000 + b"p.", invalid_token(1, 0) * 100000 + program("p = true."), 1)
exact("bytes-0x80-up", b"".join(bytes([b]) + b"\n" for b in range(0x80, 0x100)) + b"p.\n",
      b"".join(invalid_token(i + 1, b) for i, b in enumerate(range(0x80, 0x100))) + program("p = true."), 1)
# A two-byte UTF-8 letter is two bytes that start no token.
exact("utf8-inside-name", "café.".encode(),
      invalid_token(1, 0xC3) + invalid_token(1, 0xA9) + program("caf = true."), 1)


# 2 MB of NUL bytes inside a comment, a directive line and a raw block: each is one token whatever its
# bytes, and reading it takes time in proportion to its length, in every mode (the scanner's buffer
# must not take the NULs for its end). Within the suite's time limit only if it does.
NULS = 2 * MB
NUL_TOKENS = [
        ("comment", lambda nuls: b"%" + nuls, lambda nuls: program(b"%" + nuls), b""),
        ("directive", lambda nuls: b"#show " + nuls + b".", lambda nuls: program(b"#show " + nuls + b"."),
         b"input:1:1-%d: error: clingo mode: directive line holds text that is not a #hide, #show, #const or "
         b"#domain statement\n  #show %s...\n" % (6 + NULS, b"\\x00" * 194)),
        ("raw-block", lambda nuls: b"#BEGIN_ASP\n" + nuls + b"\n#END_ASP.\n",
         lambda nuls: program(b"\n" + nuls + b"\n"), b"")]
for name, data, stdout, checked_stderr in NUL_TOKENS:
    exact("nul-2mb-in-" + name, lambda data=data, stdout=stdout: (data(b"\0" * NULS), stdout(b"\0" * NULS)))
    exact("checked-nul-2mb-in-" + name, lambda data=data: (data(b"\0" * NULS), b""),
          status=1 if checked_stderr else 0, stderr=checked_stderr, args=("--check",))


# The positioned modes report 20 invalid characters, then count the others in one line; the default
# mode prints a line for every one. n NUL bytes are n invalid characters and then the end of input in
# mid-statement.
def positioned_nuls(n):
    shown = min(n, 20)
    out = b"".join(b"input:1:%d: error: invalid byte 0x00\n  \\x00\n" % (i + 1) for i in range(shown))
    out += b"input:1:%d: error: syntax error, unexpected end of input\n" % (n + 1)
    if n == 21:
        out += b"input:1: error: 1 more invalid-character error not shown\n"
    elif n > 21:
        out += b"input:1: error: %d more invalid-character errors not shown\n" % (n - 20)
    return out


for n in (20, 21, MB):
    for mode in ("--check", "--clingo"):
        exact("invalid-nuls-%d-%s" % (n, mode[2:]), b"\0" * n, b"", status=1, stderr=positioned_nuls(n), args=(mode,))
exact("invalid-nuls-%d-default-mode" % MB, lambda: (b"\0" * MB, invalid_token(1, 0) * MB + syntax_error(1)), status=1)


# Random bytes.

def random_bytes(seed, size):
    return random.Random(seed).randbytes(size)


MESSAGE = re.compile(rb"(\d+): (Invalid token |syntax error|integer out of range|memory exhausted) at ")


def check_messages(data, run):
    """What must hold for any input that is not a program: status 1, nothing on standard error,
    and an output of zero or more invalid-byte lines, then optionally a printed program, then the
    one line of the error that ended the parse (absent only when a program was printed)."""
    problems = []
    if run.status != 1:
        problems.append(f"exit status {run.status}, expected 1")
    if run.stderr:
        problems.append("standard error is not empty:\n" + show("stderr", run.stderr))
    out, pos, last_line = run.stdout, 0, 1
    lines = data.count(b"\n") + 1

    def line_number(m):
        nonlocal last_line
        n = int(m.group(1))
        if not last_line <= n <= lines:
            problems.append(f"line number {n} out of order or beyond the input's {lines} lines")
        last_line = n

    while True:
        m = MESSAGE.match(out, pos)
        if not m or m.group(2) != b"Invalid token ":
            break
        line_number(m)
        end = m.end()
        if out[end:end + 1] == b"\n":        # a NUL byte, printed as nothing
            pos = end + 1
        elif len(out) > end + 1 and out[end + 1:end + 2] == b"\n":
            pos = end + 2
        else:
            problems.append(f"malformed invalid-byte line at output byte {pos}: {out[pos:pos + 60]!r}")
            return problems
    rest = out[pos:]
    if rest.startswith(PRELUDE):
        # A program was printed: either the input ended there, or one error line follows it.
        tail = rest[rest.rfind(b"\n", 0, len(rest) - 1) + 1:]
        m = MESSAGE.match(tail)
        if m and m.group(2) == b"syntax error":
            line_number(m)
            if tail[m.end():-1] not in data:
                problems.append(f"the lexeme of {tail!r} is not in the input")
        elif pos == 0:
            problems.append("a program without an error line, but no invalid byte either")
        if not rest.endswith(b"\n"):
            problems.append("the output does not end with a line feed")
        return problems
    m = MESSAGE.match(rest)
    if not m or m.group(2) not in (b"syntax error", b"integer out of range") or not rest.endswith(b"\n"):
        problems.append(f"no error line where one must be, at output byte {pos}: {rest[:120]!r}")
        return problems
    line_number(m)
    lexeme = rest[m.end():-1]
    if m.group(2) == b"integer out of range":
        if not lexeme.isdigit() or int(lexeme) <= INT_MAX:
            problems.append(f"not an integer out of range: {lexeme!r}")
    elif lexeme not in data:
        problems.append(f"the lexeme of the error line is not in the input: {lexeme[:120]!r}")
    return problems


def random_runs(ctx, inputs):
    for label, data in inputs:
        ctx.write("input", data)
        run = ctx.run(["input"])
        problems = check_messages(data, run)
        if problems:
            raise Failure(f"{describe(run.args)} on {label}\n  " + "\n  ".join(problems) + "\n"
                          + show("input", data, 200) + "\n" + show("stdout", run.stdout))


@case("random-1mib")
def random_1mib(ctx):
    random_runs(ctx, [("1 MiB of random bytes, seed 20240611", random_bytes(20240611, 1 << 20))])


@case("random-slices")
def random_slices(ctx):
    # The parse stops at the first error, so one big input tries only its first bytes: these are
    # 48 more starts, each 16 KiB from a different place of the same random bytes.
    data = random_bytes(20240611, 1 << 20)
    starts = random.Random(7).sample(range(len(data) - 16384), 48)
    random_runs(ctx, [(f"bytes {s} to {s + 16384} of the random bytes of seed 20240611", data[s:s + 16384])
                      for s in starts])


# Bytes that start no token, whatever stands next to them.
ALWAYS_INVALID = bytes(list(range(0x00, 0x09)) + list(range(0x0E, 0x20))
                       + list(b"\"$'@^_`") + list(range(0x7F, 0x100)))


@case("random-invalid-bytes")
def random_invalid_bytes(ctx):
    rnd = random.Random(99)
    alphabet = ALWAYS_INVALID + b" \t\n\v\f\r"
    data = bytes(rnd.choices(alphabet, k=1 << 20))
    out, line = [], 1
    for b in data:
        if b == 0x0A:
            line += 1
        elif b not in b" \t\v\f\r":
            out.append(invalid_token(line, b))
    translate(ctx, data, b"".join(out) + syntax_error(line), 1)


def random_lines(seed, size, forbidden=b"\n"):
    rnd = random.Random(seed)
    alphabet = bytes(b for b in range(256) if b not in forbidden)
    lines, total = [], 0
    while total < size:
        line = bytes(rnd.choices(alphabet, k=rnd.randrange(0, 200)))
        lines.append(line)
        total += len(line) + 1
    return lines


@case("random-bytes-in-comments")
def random_bytes_in_comments(ctx):
    # Every line is a comment, whatever its bytes (NUL left out); each comment keeps its line feed
    # and is followed by the statement separator.
    comments = [b"%" + line + b"\n" for line in random_lines(5, 1 << 20, b"\n\0")]
    translate(ctx, b"".join(comments), program(*comments))


@case("random-bytes-in-raw-block")
def random_bytes_in_raw_block(ctx):
    lines = [l for l in random_lines(6, 1 << 20, b"\n\0") if not l.startswith(b"#END_ASP.")]
    lines.insert(len(lines) // 2, b"a marker inside a line does not close: #END_ASP.")
    body = b"".join(l + b"\n" for l in lines)
    data = b"#BEGIN_ASP\n" + body + b"#END_ASP.\np.\n)\n"
    translate(ctx, data, program(b"\n" + body, "p = true.") + syntax_error(line_of(data, data.rfind(b")")), b")"), 1)


# Unclosed and unbalanced nesting: one syntax error, no crash.

for name, data, lexeme in [
        ("unclosed-parens", lambda: b"(" * DEEP, b""),
        ("unclosed-parens-on-lines", lambda: b"(\n" * DEEP, b""),
        ("unclosed-braces", lambda: b"{" * DEEP, b""),
        ("unclosed-not", lambda: b"not " * DEEP, b""),
        ("unclosed-arithmetic-parens", lambda: b"X = " + b"(" * DEEP, b""),
        ("unclosed-abs", lambda: b"X = " + b"abs(" * DEEP, b""),
        ("unclosed-arguments", lambda: b"p(" * DEEP, b""),
        ("one-paren-short", lambda: b"(" * DEEP + b"p" + b")" * (DEEP - 1) + b".", b"."),
        ("one-paren-too-many", lambda: b"(" * DEEP + b"p" + b")" * (DEEP + 1) + b".", b")"),
        ("closing-parens-only", lambda: b")" * DEEP, b")")]:
    def build(data=data, lexeme=lexeme):
        d = data()
        return d, syntax_error(line_of(d, len(d)), lexeme)
    exact(name, build, status=1)


# Deep nesting that is valid: each construct 10^6 levels deep, and the exact text it gives.

def nest(prefix, core, suffix, n=DEEP):
    return prefix * n + core + suffix * n


# Each row: the text before the nesting, the input's opening piece, innermost piece and closing
# piece, the same three in the output, and the output text after the nesting.
DEEP_ROWS = [
        ("deep-formula-parens", "", ("(", "p", ")"), ("(", "p = true", ")"), ""),
        ("deep-not", "", ("not ", "p", ""), ("not ", "p = true", ""), ""),
        ("deep-tilde", "", ("~", "p", ""), ("not ", "p = true", ""), ""),
        ("deep-dash-negation", "", ("- ", "p", ""), ("not ", "p = true", ""), ""),
        ("deep-aggregates", "", ("{", "p", "}"), ("{", "p = true", "}"), ""),
        ("deep-negated-aggregates", "", ("{not ", "p", "}"), ("{not ", "p = true", "}"), ""),
        ("deep-bounded-aggregates", "", ("1{", "p", "}2"), ("1{", "p = true", "}2"), ""),
        ("deep-arithmetic-parens", "X = ", ("(", "1", ")"), ("(", "1", ")"), ""),
        ("deep-unary-minus", "X = ", ("- ", "1", ""), ("(-1 * ", "1", ")"), ""),
        ("deep-abs", "X = ", ("abs(", "1", ")"), ("#abs(", "1", ")"), ""),
        ("deep-power", "X = ", ("2 ** ", "2", ""), ("2 ** ", "2", ""), ""),
        ("deep-arguments", "", ("p(", "x", ")"), ("p(", "x", ")"), " = true")]
for name, head, source, text, tail in DEEP_ROWS:
    def build(head=head.encode(), source=source, text=text, tail=tail.encode()):
        data = head + nest(*(x.encode() for x in source)) + b"."
        return data, program(head + nest(*(x.encode() for x in text)) + tail + b".")
    exact(name, build)


@case("deep-mixed")
def deep_mixed(ctx):
    # Every nesting construct in turn, about 10^6 levels in all: formula connectives outside,
    # aggregates inside them, arithmetic inside the innermost aggregate.
    formula = [("(", ")", "(", ")"), ("not ", "", "not ", ""), ("- ", "", "not ", ""), ("~", "", "not ", "")]
    aggregate = [("{", "}", "{", "}"), ("{not ", "}", "{not ", "}"), ("1{", "}2", "1{", "}2"),
                 ("{p, ", "}", "{p = true, ", "}"), ("{p : ", "}", "{p = true : ", "}"),
                 ("{", " : q}", "{", " : q = true}"), ("{not p, ", "}", "{not p = true,", "}")]
    arithmetic = [("(", ")", "(", ")"), ("- ", "", "(-1 * ", ")"), ("abs(", ")", "#abs(", ")"),
                  ("2 ** ", "", "2 ** ", ""), ("f(", ")", "f(", ")"), ("f(1, ", ")", "f(1,", ")"),
                  ("#abs(", ")", "#abs(", ")"), ("1 + (", ")", "1 + (", ")"), ("3 #pow ", "", "3 ** ", ""),
                  ("- ", "", "(-1 * ", ")")]
    layers = formula * (DEEP // 3 // len(formula)) + aggregate * (DEEP // 3 // len(aggregate)) \
        + [("{X = ", "}", "{X = ", "}")] + arithmetic * (DEEP // 3 // len(arithmetic))
    data = "".join(l[0] for l in layers) + "1" + "".join(l[1] for l in reversed(layers)) + "."
    text = "".join(l[2] for l in layers) + "1" + "".join(l[3] for l in reversed(layers)) + "."
    translate(ctx, data.encode(), program(text))


# Long lists, which the grammar builds from the right (so each element stays open on the parser's
# stack until the last one is read), and long chains, which it builds from the left.

LONG_ROWS = [
        ("long-argument-list", lambda: b"p(" + b",".join([b"x"] * DEEP) + b").",
         lambda: b"p(" + b",".join([b"x"] * DEEP) + b") = true."),
        ("long-aggregate-list", lambda: b"{" + b", ".join([b"p"] * DEEP) + b"}.",
         lambda: b"{" + b", ".join([b"p = true"] * DEEP) + b"}."),
        ("long-negated-aggregate-list", lambda: b"{" + b", ".join([b"not p"] * DEEP) + b"}.",
         lambda: b"{" + b",".join([b"not p = true"] * DEEP) + b"}."),
        ("long-condition-list", lambda: b"{p" + b" : q" * DEEP + b"}.",
         lambda: b"{p = true" + b" : q = true" * DEEP + b"}."),
        ("long-sort-list", lambda: b":- sorts " + b"; ".join([b"s"] * DEEP) + b".",
         lambda: b"\n".join([b"#hide s/1."] * DEEP)),
        ("long-object-value-list", lambda: b":- objects " + b", ".join([b"a"] * DEEP) + b" :: s.",
         lambda: b"s(" + b";".join([b"a"] * DEEP) + b")."),
        ("long-object-list", lambda: b":- objects " + b"; ".join([b"a :: s"] * DEEP) + b".",
         lambda: b"\n".join([b"s(a)."] * DEEP)),
        ("long-variable-list", lambda: b":- variables " + b", ".join([b"X"] * DEEP) + b" :: s.",
         lambda: b"\n".join([b"#domain s(X)."] * DEEP) + b"\n"),
        ("long-conjunction", lambda: b" & ".join([b"p"] * DEEP) + b".",
         lambda: b" & ".join([b"p = true"] * DEEP) + b"."),
        ("long-disjunction", lambda: b"|".join([b"p"] * DEEP) + b".",
         lambda: b" | ".join([b"p = true"] * DEEP) + b"."),
        ("long-implication-chain", lambda: b"<-".join([b"p"] * DEEP) + b".",
         lambda: b" <- ".join([b"p = true"] * DEEP) + b"."),
        ("long-sum", lambda: b"X = " + b"+".join([b"1"] * DEEP) + b".",
         lambda: b"X = " + b" + ".join([b"1"] * DEEP) + b"."),
        ("long-product", lambda: b"X = " + b"*".join([b"2"] * DEEP) + b".",
         lambda: b"X = " + b" * ".join([b"2"] * DEEP) + b".")]
for name, data, text in LONG_ROWS:
    exact(name, lambda data=data, text=text: (data(), program(text())))


# Checked models: the deep and long inputs again under --check, where the checker and the clingo
# printer walk every statement with explicit stacks; with all classes off only the errors of the
# clingo mode are said, the same as --clingo says them (with status 1), or nothing. One deep case
# with the checks on points at a name four million bytes into its line.
def checked(name, data):
    @case("checked-" + name)
    def run_checked(ctx):
        d = data()
        ctx.write("input", d)
        clingo = ctx.run(["--clingo", "--warn=none", "input"])
        errors = clingo.stderr if clingo.status else b""
        expect(ctx.run(["--check", "--warn=none", "input"]), b"", errors, 1 if errors else 0, d)


for name, head, source, _, _ in DEEP_ROWS:
    checked(name, lambda head=head.encode(), source=source: head + nest(*(x.encode() for x in source)) + b".")
for name, data, _ in LONG_ROWS:
    checked(name, data)
exact("checked-deep-not-warning", lambda: (b"<- " + b"not " * DEEP + b"p.", b""), status=1, args=("--check",),
      stderr=b"input:1:%d: warning: p/0 is not declared and occurs in no head\n  p\n" % (4 * DEEP + 4))


# Many statements: far beyond any fixed stack size.

FOUR_KINDS = [(b"p.\n", b"p = true."), (b"% c\n", b"% c\n"), (b"#show p/1.\n", b"#show p/1."),
              (b"X = 1.\n", b"X = 1.")]


def many_statements(n=DEEP):
    kinds = FOUR_KINDS * (n // 4)
    return b"".join(k[0] for k in kinds), program(*(k[1] for k in kinds))


exact("many-statements", many_statements)
# The error after a complete statement comes after the whole program.
exact("many-statements-then-error", lambda: (b"p.\n" * DEEP + b")",
                                            program(*["p = true."] * DEEP) + syntax_error(DEEP + 1, b")")),
      status=1)


# The same depths and lengths for --clingo, which keeps every rule until the end of the input
# (declarations that follow a rule still give it domain atoms) and rewrites every formula.

def clingo_program(lines, shows):
    return (b"boolean(true;false).\n" + b"".join(l + b"\n" for l in lines) + b"#show.\n"
            + b"".join(b"#show " + s + b".\n" for s in shows))


P_DECLARED = b":- sorts s.\n:- constants p(s), q :: boolean.\n"
P_VALUE = b":- not 1{p(UTIL_VAR_1,UTIL_VAR_) : boolean(UTIL_VAR_)}1, s(UTIL_VAR_1)."
Q_VALUE = b":- not 1{q(UTIL_VAR_) : boolean(UTIL_VAR_)}1."


# Booleans with rules for true alone: the total-function warning is not what these cases are about.
def clingo_exact(name, build, stderr=b""):
    exact(name, build, args=("--clingo", "-t", "--warn=no-total"), stderr=stderr)


# A million rules, each getting the domain atom of a declaration that comes after all of them.
# Each rule is rewritten on its own, which the sanitizer build does some forty times slower: a
# tenth of them there.
@case("clingo-many-rules-declared-last")
def clingo_many_rules(ctx):
    n = DEEP // 10 if ctx.sanitized else DEEP
    translate(ctx, P_DECLARED + b"p(X) <- q.\n" * n + b":- variables X :: s.\n",
              clingo_program([P_VALUE, Q_VALUE] + [b"p(X,true) :- q(true), s(X)."] * n, [b"p/2", b"q/1"]),
              args=("--clingo", "-t", "--warn=no-total"))
# A body of a million distinct atoms, and one of a million copies of one atom.
clingo_exact("clingo-long-body", lambda: (
    P_DECLARED + b"q <- " + b" & ".join(b"p(%d)" % i for i in range(DEEP)) + b".",
    clingo_program([P_VALUE, Q_VALUE, b"q(true) :- " + b", ".join(b"p(%d,true)" % i for i in range(DEEP)) + b"."],
                   [b"p/2", b"q/1"])))
clingo_exact("clingo-long-body-one-atom", lambda: (
    P_DECLARED + b"q <- " + b" & ".join([b"p(1)"] * DEEP) + b".",
    clingo_program([P_VALUE, Q_VALUE, b"q(true) :- p(1,true)."], [b"p/2", b"q/1"])))
# A head of a million atoms: one disjunctive rule.
clingo_exact("clingo-long-disjunction", lambda: (
    P_DECLARED + b" | ".join(b"p(%d)" % i for i in range(DEEP)) + b".",
    clingo_program([P_VALUE, Q_VALUE, b"; ".join(b"p(%d,true)" % i for i in range(DEEP)) + b"."],
                   [b"p/2", b"q/1"])),
    stderr=b"input:3: warning: 1 disjunctive rule: clingo 5.4 can lose answer sets of disjunctive programs; "
           b"run it with --eq=0\n")
# 10^5 negations (an even number: not not p, which a constraint takes as p), 10^6 parentheses
# around a body, absolute values and arguments 10^6 deep.
clingo_exact("clingo-deep-not", lambda: (
    P_DECLARED + b"<- " + b"not " * (DEEP // 10) + b"q.",
    clingo_program([P_VALUE, Q_VALUE, b":- q(true)."], [b"p/2", b"q/1"])))
clingo_exact("clingo-deep-parens", lambda: (
    P_DECLARED + b"q <- " + nest(b"(", b"p(1)", b")") + b".",
    clingo_program([P_VALUE, Q_VALUE, b"q(true) :- p(1,true)."], [b"p/2", b"q/1"])))
# Implications nested a million deep in the head: p -> (p -> (... -> q)) is q :- p.
clingo_exact("clingo-deep-implication", lambda: (
    P_DECLARED + b"p(1) -> " + nest(b"(p(1) -> ", b"q", b")") + b".",
    clingo_program([P_VALUE, Q_VALUE, b"q(true) :- p(1,true)."], [b"p/2", b"q/1"])))
clingo_exact("clingo-deep-abs", lambda: (
    P_DECLARED + b"q <- X = " + nest(b"abs(", b"1", b")") + b" mod 2.",
    clingo_program([P_VALUE, Q_VALUE, b"q(true) :- X = " + nest(b"|", b"1", b"|") + b" \\ 2."], [b"p/2", b"q/1"])),
    stderr=b"input:3:6: warning: variable X is not declared and occurs only once in its rule\n  X\n")
clingo_exact("clingo-deep-arguments", lambda: (
    P_DECLARED + b"p(" + nest(b"f(", b"1", b")") + b").",
    clingo_program([P_VALUE, Q_VALUE, b"p(" + nest(b"f(", b"1", b")") + b",true)."], [b"p/2", b"q/1"])))


# Very long tokens.

exact("identifier-50mb", lambda: (b"a" * (50 * MB) + b".", program(b"a" * (50 * MB) + b" = true.")))
exact("comment-50mb", lambda: (b"%" + b"x" * (50 * MB) + b"\np.\n",
                               program(b"%" + b"x" * (50 * MB) + b"\n", "p = true.")))
# On the last line without a line feed it is still a comment, and its text has no line feed.
exact("comment-50mb-last-line", lambda: (b"p.\n%" + b"x" * (50 * MB),
                                         program("p = true.", b"%" + b"x" * (50 * MB))))
exact("directive-20mb", lambda: (b"#show " + b"p" * (20 * MB) + b".", program(b"#show " + b"p" * (20 * MB) + b".")))
# No period on the line: no directive; '#' is dropped and "hide p" is two names side by side.
exact("directive-20mb-without-period", lambda: (b"#hide p" + b" q" * (10 * MB) + b"\n",
                                                invalid_token(1, ord("#")) + syntax_error(1, b"p")), status=1)


@case("tokens-300kb-every-length-mod-8")
def tokens_every_length(ctx):
    # Tokens bigger than any block the allocator hands out by default, at each length modulo 8,
    # so that whatever is allocated right after them starts at every alignment.
    for k in range(8):
        name = b"a" * (300000 + k)
        translate(ctx, name + b".", program(name + b" = true."))
        comment = b"%" + b"x" * (300000 + k) + b"\n"
        translate(ctx, comment + b"p.\n", program(comment, "p = true."))


exact("variable-20mb", lambda: (b"X" * (20 * MB) + b" = 1.", program(b"X" * (20 * MB) + b" = 1.")))


# Raw blocks and block comments.

exact("raw-block-unclosed", b"#BEGIN_ASP\n= q.\np.\n",
      invalid_token(1, ord("#")) + program("BEGIN_ASP = q.", "p = true."), 1)
exact("raw-block-unclosed-big",
      lambda: (b"#BEGIN_ASP\n= q.\n" + b"p.\n" * DEEP,
               invalid_token(1, ord("#")) + program("BEGIN_ASP = q.", *["p = true."] * DEEP)), status=1)


@case("raw-block-big")
def raw_block_big(ctx):
    body = b"x y z.\n" * DEEP
    data = b"#BEGIN_ASP\n" + body + b"#END_ASP.\np.\n)"
    translate(ctx, data, program(b"\n" + body, "p = true.") + syntax_error(DEEP + 4, b")"), 1)


@case("raw-blocks-two-big")
def raw_blocks_two_big(ctx):
    # Each block ends at its own first closing marker; what stands between them is translated.
    one, two = b"a.\n" * DEEP, b"b.\n" * DEEP
    data = b"#BEGIN_ASP\n" + one + b"#END_ASP.\np.\n#BEGIN_ASP\n" + two + b"#END_ASP.\n"
    translate(ctx, data, program(b"\n" + one, "p = true.", b"\n" + two))


@case("block-comment-big")
def block_comment_big(ctx):
    comment = b"%%*" + b".\n" * DEEP + b"*%"
    data = comment + b"\np.\n)"
    translate(ctx, data, program(comment, "p = true.") + syntax_error(DEEP + 3, b")"), 1)


# Integers beyond 2147483647: one message, nothing translated, status 1.

def out_of_range(line, digits):
    return b"%d: integer out of range at %s\n" % (line, digits)


for name, data, stdout, status in [
        ("integer-max", b"X = 2147483647.", program("X = 2147483647."), 0),
        ("integer-max-leading-zeros", b"X = 0002147483647.", program("X = 2147483647."), 0),
        ("integer-above-max", b"X = 2147483648.", out_of_range(1, b"2147483648"), 1),
        ("integer-above-max-leading-zeros", b"X = 00002147483648.", out_of_range(1, b"00002147483648"), 1),
        # 2^32 and 2^64 + 1 wrap to small numbers in narrower arithmetic.
        ("integer-2-to-32", b"X = 4294967296.", out_of_range(1, b"4294967296"), 1),
        ("integer-2-to-64-plus-1", b"X = 18446744073709551617.", out_of_range(1, b"18446744073709551617"), 1),
        ("integer-after-statements", b"p.\nq.\n:- objects 1..99999999999 :: s.\n",
         out_of_range(3, b"99999999999"), 1),
        ("integer-as-bound", b"p.\n2147483648{q}.\n", out_of_range(2, b"2147483648"), 1),
        ("integer-after-invalid-byte", b"$\nX = 4294967296.", invalid_token(1, ord("$")) + out_of_range(2, b"4294967296"), 1),
        ("integer-million-digits", b"X = " + b"9" * DEEP + b".", out_of_range(1, b"9" * DEEP), 1),
        ("integer-million-leading-zeros", b"X = " + b"0" * DEEP + b"1.", program("X = 1."), 0)]:
    exact(name, data, stdout, status)


# CRLF line ends: the same output as with LF, except that a line comment keeps its carriage return
# and a raw block's text, copied unchanged, keeps its own.

@case("crlf-line-ends")
def crlf_line_ends(ctx):
    lines = [b"p.", b"% note", b"q <- r & not s.", b"#hide p/1.", b"X = 1.", b"{a, b : c}.",
             b"#BEGIN_ASP", b"a :- b.", b"#END_ASP.", b"f(X, Y) != 2.", b")"]
    common = ["q = true <- r = true & not s = true.", "#hide p/1.", "X = 1.", "{a = true, b = true : c = true}."]
    last = ["not (f(X,Y) = 2)."]
    translate(ctx, b"\n".join(lines) + b"\n",
              program("p = true.", b"% note\n", *common, b"\na :- b.\n", *last) + syntax_error(11, b")"), 1)
    translate(ctx, b"\r\n".join(lines) + b"\r\n",
              program("p = true.", b"% note\r\n", *common, b"\r\na :- b.\r\n", *last) + syntax_error(11, b")"), 1)
    # Carriage returns alone are blanks, not line ends.
    translate(ctx, b"p.\rq.\r)\r", program("p = true.", "q = true.") + syntax_error(1, b")"), 1)


# Inputs that are not regular files, and outputs that cannot be written.

@case("directory-as-input")
def directory_as_input(ctx):
    os.mkdir(ctx.path("adir"))
    expect(ctx.run(["adir"]), b"", b"modasp: cannot read the input: Is a directory\n", 2)


@case("directory-as-last-of-two")
def directory_as_last_of_two(ctx):
    # Both names can be opened; only the last is read, and the warning printed before stays.
    os.mkdir(ctx.path("adir"))
    ctx.write("first", b"p.\n")
    expect(ctx.run(["first", "adir"]), b"\n%Multiple files not yet supported, processing last file only.\n",
           b"modasp: cannot read the input: Is a directory\n", 2)


@case("missing-file")
def missing_file(ctx):
    expect(ctx.run(["no-such-file.ma"]), b"no-such-file.ma not found.\n", b"", 1)
    # A name longer than any path can be: it cannot be opened either.
    expect(ctx.run(["n" * 5000]), b"n" * 5000 + b" not found.\n", b"", 1)


@case("unreadable-file")
def unreadable_file(ctx):
    # Permission denied is said as such by the modes that position their messages, on standard error,
    # and --json still gives one document; the default mode keeps its line on standard output.
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        raise Skip("running as root without setpriv, every file can be opened")
    ctx.write("locked.ma", b"p.\n")
    os.chmod(ctx.path("locked.ma"), 0)
    os.chmod(ctx.folder, 0o755)
    expect(ctx.run(["locked.ma"], as_nobody=True), b"locked.ma not found.\n", b"", 1)
    for mode in (["--check"], ["--clingo"], ["--solve"]):
        expect(ctx.run(mode + ["locked.ma"], as_nobody=True), b"", b"locked.ma: error: permission denied\n", 1)
    run = ctx.run(["--solve", "--json", "locked.ma"], as_nobody=True)
    expect(run, None, b"locked.ma: error: permission denied\n", 1)
    document = json.loads(run.stdout)
    if document["result"] != "ERROR" or document["messages"][0]["text"] != "permission denied":
        raise Failure(f"--solve --json on an unreadable file gave {run.stdout!r}")
    # A missing file under the modes that print a program or answers: nothing on standard output.
    expect(ctx.run(["--clingo", "none.ma"]), b"", b"none.ma: error: file not found\n", 1)


@case("many-file-names")
def many_file_names(ctx):
    # Every name is opened in turn but only the last one is read; the streams opened before it
    # must not run the process out of file descriptors.
    ctx.write("input", b"p.\n")
    expect(ctx.run(["input"] * 5000),
           b"\n%Multiple files not yet supported, processing last file only.\n" + program("p = true."))


@case("dev-null")
def dev_null(ctx):
    expect(ctx.run(["/dev/null"]), syntax_error(1), b"", 1)


def streamed_input():
    """Pieces written with pauses between them, so that reads come back short and tokens are cut
    across reads: a name, "not ", a comment, both raw-block markers, a number."""
    bulk = b"p.\n" * 100000
    pieces = [b"p", 0.05, b"q.\nno", 0.05, b"t r.\n% com", 0.05, b"ment\n#BEGIN_", 0.05,
              b"ASP\nx.\n#END_", 0.05, b"ASP.\nX = 12", 0.05, b"34.\n", bulk, b"s", 0.05, b"."]
    out = program("pq = true.", "not r = true.", b"% comment\n", b"\nx.\n", "X = 1234.",
                  *["p = true."] * 100000, "s = true.")
    return pieces, out


@case("fifo-input")
def fifo_input(ctx):
    pieces, out = streamed_input()
    fifo = ctx.path("fifo")
    os.mkfifo(fifo)

    def writer():
        with open(fifo, "wb", buffering=0) as f:
            feed(f, pieces)
    thread = threading.Thread(target=writer, daemon=True)
    thread.start()
    try:
        run = ctx.run(["fifo"])
    finally:
        if thread.is_alive():
            # The binary never opened the FIFO: open it here so that the writer can finish.
            fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            thread.join(timeout=5)
            os.close(fd)
    expect(run, out)


@case("stdin-pipe")
def stdin_pipe(ctx):
    pieces, out = streamed_input()
    expect(ctx.run([], stdin_pieces=pieces), out)


FULL = b"modasp: cannot write standard output: No space left on device\n"

for name, args, data in [
        ("dev-full-program", ["input"], b"p.\n"),
        ("dev-full-big-program", ["input"], lambda: b"p.\n" * DEEP),
        ("dev-full-error-line", ["input"], b"p. )"),
        ("dev-full-help", ["-h"], None),
        ("dev-full-not-found", ["no-such-file.ma"], None)]:
    @case(name)
    def dev_full(ctx, args=args, data=data):
        if data is not None:
            ctx.write("input", data() if callable(data) else data)
        expect(ctx.run(args, stdout="/dev/full"), b"", FULL, 2)


# Unknown options: the help text and status 2, and no file is opened.

for name, args, unknown in [
        ("option-unknown", ["-x"], "-x"),
        ("option-dash-alone", ["-"], "-"),
        ("option-long-unknown", ["--verbose"], "--verbose"),
        ("option-bundled", ["-pd"], "-pd"),
        ("option-unknown-after-known", ["-dd", "-q", "input"], "-q"),
        ("option-unknown-after-missing-file", ["no-such-file.ma", "-x"], "-x")]:
    @case(name)
    def unknown_option(ctx, args=args, unknown=unknown):
        ctx.write("input", b"p.\n")
        expect(ctx.run(args), HELP, f"modasp: unrecognised option '{unknown}'\n".encode() + MORE_OPTIONS, 2)


# Under an address-space limit: a clean end with status 2, and never a partial program.

def check_out_of_memory(run):
    clean = (run.stdout == b"" and run.stderr == OUT_OF_MEMORY) or \
        (re.fullmatch(rb"\d+: memory exhausted at [^\n]*\n", run.stdout) and run.stderr == b"")
    if clean and run.status == 2:
        return
    problems = []
    if run.status == 0 and run.stdout.startswith(PRELUDE):
        problems.append("translated in full: the input is meant to need more memory than the limit")
    elif PRELUDE[:20] in run.stdout:
        problems.append("part of a program was printed")
    raise Failure(f"{describe(run.args)} under a limit of {MEMORY_LIMIT >> 20} MiB: expected status 2 with "
                  f"{OUT_OF_MEMORY!r} on standard error or one \"memory exhausted\" line on standard output\n  "
                  + "\n  ".join(problems + [f"exit status {run.status}", show("stdout", run.stdout),
                                            show("stderr", run.stderr)]))


# The many statements' kept texts alone (10 bytes each) are more than the limit.
for name, data in [
        ("memory-limit-many-statements", lambda: b"p.\n" * (35 * DEEP)),
        ("memory-limit-deep-nesting", lambda: nest(b"(", b"p", b")", 10 * DEEP) + b"."),
        ("memory-limit-long-aggregate", lambda: b"{" + b"p, " * (10 * DEEP) + b"p}.")]:
    @case(name)
    def memory_limit(ctx, data=data):
        if ctx.sanitized:
            raise Skip("an address-space limit leaves no room for the sanitizer's shadow memory")
        ctx.write("input", data())
        check_out_of_memory(ctx.run(["input"], memory_limit=MEMORY_LIMIT))


# A constant with more arguments than the symbol table can count is an error, not a silent miss.

@case("arity-past-the-limit")
def arity_past_limit(ctx):
    n = 1 << 23
    ctx.write("input", b":- sorts s.\n:- constants f(" + b"s," * (n - 1) + b"s) :: boolean.\nf(1).\n")
    run = ctx.run(["input"])
    if run.status != 1 or not run.stdout.startswith(b"2: too many arguments at )\n") or run.stderr:
        raise Failure(f"expected status 1 and the arity message first: status {run.status}, "
                      f"stdout {run.stdout[:80]!r}, stderr {run.stderr[:200]!r}")


# Each statement's records are recycled once its text is kept: 10^7 one-atom rules fit in an
# address space that holds their texts and the statement level, but not every record of every
# statement as well (about four times as much).

RECYCLING_LIMIT = 2048 * 1024 * 1024


@case("memory-limit-statements-recycled")
def statements_recycled(ctx):
    if ctx.sanitized:
        raise Skip("an address-space limit leaves no room for the sanitizer's shadow memory")
    ctx.write("input", b"p.\n" * (10 * DEEP))
    run = ctx.run(["input"], memory_limit=RECYCLING_LIMIT)
    expect(run, PRELUDE + b"p = true.\n" * (10 * DEEP), b"", 0)


# One statement of millions of parts: a rule's body and an object list give their parts' records
# back as they are built, and their texts are held once, where they are kept. Every record of every
# part at once would need more than ten times the limit's share of the text.

HUGE = 3 * DEEP


@case("memory-limit-huge-conjunction")
def huge_conjunction(ctx):
    if ctx.sanitized:
        raise Skip("an address-space limit leaves no room for the sanitizer's shadow memory")
    ctx.write("input", b":- constants p :: boolean.\nh <- " + b"p & " * HUGE + b"not p.\n")
    run = ctx.run(["input"], memory_limit=MEMORY_LIMIT)
    expect(run, PRELUDE + b":- not 1{p(UTIL_VAR_) : boolean(UTIL_VAR_)}1.\n"
           b"<- p(UTIL_VAR_) & not boolean(UTIL_VAR_).\n\n"
           b"h = true <- " + b"p(true) & " * HUGE + b"not p(true).\n", b"", 0)


@case("memory-limit-huge-object-list")
def huge_object_list(ctx):
    if ctx.sanitized:
        raise Skip("an address-space limit leaves no room for the sanitizer's shadow memory")
    names = [b"o%d" % i for i in range(HUGE)]
    ctx.write("input", b":- sorts s.\n:- objects " + b", ".join(names) + b", 1..3 :: s.\n")
    run = ctx.run(["input"], memory_limit=MEMORY_LIMIT)
    expect(run, PRELUDE + b"#hide s/1.\ns(" + b";".join(names) + b";1..3).\n", b"", 0)


# ---------------------------------------------------------------------------------------------

def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return 0
    args = argv[1:]
    sanitized = bool(args) and args[0] == "--sanitized"
    if sanitized:
        args = args[1:]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary, name = os.path.abspath(args[0]), args[1]
    if name not in CASES:
        print(f"no case named {name}", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="modasp-hostile-") as folder:
        ctx = Context(binary, sanitized, folder)
        start = time.monotonic()
        try:
            CASES[name](ctx)
        except Skip as reason:
            print(f"skipped {name}: {reason}")
            return SKIPPED
        except Failure as failure:
            print(f"FAILED {name}\n{failure}")
            return 1
        slowest = max((r.seconds for r in ctx.runs), default=0.0)
        print(f"passed {name}: {len(ctx.runs)} run(s), slowest {slowest:.2f} s, "
              f"case {time.monotonic() - start:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
