#!/usr/bin/env python3
"""Golden-case runner: runs the translator on each case of a .cases file as a user would
and compares standard output, standard error and the exit status byte for byte.

Usage: run_cases.py BINARY CASEFILE [NAME ...]    (no NAME: every case of the file)
       run_cases.py --list CASEFILE ...             the names of the cases, one per line

A case file holds cases one after another; lines before the first case are comments.

    === name                  a case starts; names are [A-Za-z0-9_.-]+
    --- args                  one line of arguments (shell words); optional
    -a -p
    --- input                 written to the file "input" in a fresh folder
    p.
    --- stdout                expected standard output
    ...
    --- stderr                expected standard error (optional: absent means empty)
    --- status 1              expected exit status (optional: absent means 0)

The word $IN in the arguments stands for the input file; when the arguments do not name it,
it is added as the last argument. A section named "stdin" instead of "input" is fed on
standard input and no file is named. "--- file NAME" writes a further file into the folder.
"--- input from PATH" takes the input from a file of the repository instead (PATH relative to
its top folder), so that a bundled example is itself the case's input.
"--- env" holds lines NAME=VALUE set in the environment of the run ($TOP in a value stands for the
repository's top folder).
A section's text is its lines up to the next marker line, each with its line feed; the flag
"noeol" after the section name drops the last line feed, and "escaped" decodes \\xHH, \\n,
\\r, \\t, \\0 and \\\\ (for bytes that cannot stand in the file as they are).
"""
import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile

MARK = re.compile(rb"^(===|---) ?(.*)$")
TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def decode_escapes(data):
    out = bytearray()
    i = 0
    while i < len(data):
        c = data[i:i + 1]
        if c == b"\\" and i + 1 < len(data):
            n = data[i + 1:i + 2]
            if n == b"x":
                out.append(int(data[i + 2:i + 4], 16))
                i += 4
                continue
            out += {b"n": b"\n", b"r": b"\r", b"t": b"\t", b"0": b"\0", b"\\": b"\\"}[n]
            i += 2
            continue
        out += c
        i += 1
    return bytes(out)


def parse(path):
    cases = []
    case = None
    section = None
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    # split leaves a last empty piece for a final line feed; the loop below restores each line feed
    if lines and lines[-1] == b"":
        lines.pop()

    def close():
        if section is not None:
            name, flags, body = section
            data = b"".join(l + b"\n" for l in body)
            if "noeol" in flags and data.endswith(b"\n"):
                data = data[:-1]
            if "escaped" in flags:
                data = decode_escapes(data)
            if flags[:1] == ["from"]:
                if data.strip():
                    raise SystemExit(f"{path}: case {case['name']}: a section taken from a file holds no text")
                with open(os.path.join(TOP, flags[1]), "rb") as f:
                    data = f.read()
            case["sections"].append((name, flags, data))

    for line in lines:
        m = MARK.match(line)
        if m and m.group(1) == b"===":
            close()
            section = None
            case = {"name": m.group(2).decode().strip(), "sections": []}
            cases.append(case)
        elif m and m.group(1) == b"---" and case is not None and (
                m.group(2).split(b" ")[0] in (b"args", b"input", b"stdin", b"stdout", b"stderr",
                                              b"status", b"file", b"env")):
            close()
            words = m.group(2).decode().split()
            section = (words[0], words[1:], [])
        elif section is not None:
            section[2].append(line)
        elif case is not None and line.strip():
            raise SystemExit(f"{path}: text outside a section in case {case['name']}: {line!r}")
    close()
    return cases


def show(label, data):
    text = data.decode("utf-8", "backslashreplace")
    return [f"{label}: {len(data)} bytes"] + [repr(l) for l in text.splitlines(True)[:40]]


def diff(label, expected, actual):
    if expected == actual:
        return []
    exp = expected.decode("utf-8", "backslashreplace").splitlines(True)
    act = actual.decode("utf-8", "backslashreplace").splitlines(True)
    lines = [f"--- {label} differs (- expected, + actual):"]
    for d in difflib.unified_diff(exp, act, "expected", "actual", n=3, lineterm=""):
        lines.append(d.rstrip("\n") if d.endswith("\n") else d + "   (no line feed at the end)")
    return lines


def run_case(binary, case):
    env = dict(os.environ)
    for name, flags, data in case["sections"]:
        if name == "env":
            for line in data.decode().splitlines():
                key, _, value = line.partition("=")
                env[key] = value.replace("$TOP", TOP)
    args = []
    stdin = b""
    status = 0
    stdout = b""
    stderr = b""
    with tempfile.TemporaryDirectory(prefix="modasp-case-") as tmp:
        named_input = False
        for name, flags, data in case["sections"]:
            if name == "args":
                args = shlex.split(data.decode())
            elif name == "input":
                with open(os.path.join(tmp, "input"), "wb") as f:
                    f.write(data)
                named_input = True
            elif name == "stdin":
                stdin = data
            elif name == "file":
                with open(os.path.join(tmp, flags[0]), "wb") as f:
                    f.write(data)
            elif name == "stdout":
                stdout = data
            elif name == "stderr":
                stderr = data
            elif name == "status":
                status = int(flags[0])
        if named_input:
            if "$IN" in args:
                args = ["input" if a == "$IN" else a for a in args]
            else:
                args.append("input")
        cmd = [binary] + args
        proc = subprocess.run(cmd, input=stdin, cwd=tmp, capture_output=True, timeout=120, env=env)
    problems = []
    problems += diff("stdout", stdout, proc.stdout)
    problems += diff("stderr", stderr, proc.stderr)
    if proc.returncode != status:
        problems.append(f"--- exit status: expected {status}, got {proc.returncode}")
    if problems:
        print(f"FAILED {case['name']}: {shlex.join(['modasp'] + args)}")
        print("\n".join(problems))
        return False
    return True


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    if sys.argv[1] == "--list":
        for path in sys.argv[2:]:
            for c in parse(path):
                print(c["name"])
        return
    binary = os.path.abspath(sys.argv[1])
    cases = parse(sys.argv[2])
    wanted = sys.argv[3:]
    known = {c["name"] for c in cases}
    if len(known) != len(cases):
        raise SystemExit(f"{sys.argv[2]}: two cases share a name")
    for w in wanted:
        if w not in known:
            raise SystemExit(f"no case named {w} in {sys.argv[2]}")
    chosen = [c for c in cases if not wanted or c["name"] in wanted]
    failed = sum(not run_case(binary, c) for c in chosen)
    print(f"{len(chosen) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
