#!/usr/bin/env python3
"""--check says everything that modasp itself says of a model in the other modes: over the input of
every golden case and every bundled example, each message of --clingo and of --solve (modasp's own,
not the solver's) is also a message of --check, at the same place with the same text, and --check
ends with status 1 exactly when it said something.

The solver of --solve is a stand-in that reads the program and answers UNKNOWN: the real solver's
messages are placed at the model's lines too, and they are not modasp's to give before solving.
Usage: check_modes.py BINARY
       check_modes.py --list             the name of the one test
"""
import concurrent.futures
import glob
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
import run_cases  # noqa: E402

# A positioned message about the model: FILE:LINE[:COL[-END]]: SEVERITY: TEXT.
MESSAGE = re.compile(r"^input:(\d+)(?::(\d+)(?:-(\d+))?)?: (error|warning|note): (.*)$")


def inputs():
    """(name, bytes) of every case's input and of every example."""
    for path in sorted(glob.glob(os.path.join(TOP, "tests", "cases", "*.cases"))):
        group = os.path.splitext(os.path.basename(path))[0]
        for case in run_cases.parse(path):
            for name, _, data in case["sections"]:
                if name in ("input", "stdin"):
                    yield f"{group}/{case['name']}", data
    for path in sorted(glob.glob(os.path.join(TOP, "examples", "*.ma"))):
        with open(path, "rb") as f:
            yield "examples/" + os.path.basename(path), f.read()


def messages(stderr):
    """The model's messages among the lines of standard error: the solver's own lines have another
    form, or name no place in the input."""
    said = set()
    for line in stderr.decode("utf-8", "replace").splitlines():
        m = MESSAGE.match(line)
        if m:
            said.add(m.groups())
    return said


UNKNOWN = b'{"Solver": "stand-in", "Call": [{"Witnesses": []}], "Result": "UNKNOWN", ' \
          b'"Models": {"Number": 0, "More": "yes"}, "Calls": 1}\n'


def run(binary, args, data, solver):
    with tempfile.TemporaryDirectory(prefix="modasp-modes-") as tmp:
        with open(os.path.join(tmp, "input"), "wb") as f:
            f.write(data)
        with open(os.path.join(tmp, "unknown.json"), "wb") as f:
            f.write(UNKNOWN)
        env = dict(os.environ)
        env["MODASP_CLINGO"] = solver
        env["STUB_ANSWER"] = os.path.join(tmp, "unknown.json")
        env["STUB_STATUS"] = "0"
        return subprocess.run([binary] + args + ["input"], cwd=tmp, capture_output=True, timeout=120, env=env)


def judge(binary, name, data, solver):
    problems = []
    check = run(binary, ["--check"], data, solver)
    said = messages(check.stderr)
    if (check.returncode == 1) != bool(said) and check.returncode != 2:
        problems.append(f"{name}: --check said {len(said)} messages and ended with status {check.returncode}")
    modes = [["--clingo"], ["--solve"]]
    for args in modes:
        other = run(binary, args, data, solver)
        missing = messages(other.stderr) - said
        for m in sorted(missing):
            problems.append(f"{name}: {args[0]} says {m}, --check does not")
    return problems


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("modes-agree")
        return
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    solver = os.path.join(HERE, "solve", "answer.sh")
    cases = list(inputs())
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: judge(binary, c[0], c[1], solver), cases))
    problems = [p for r in results for p in r]
    for p in problems:
        print(p)
    print(f"{len(cases)} models, {len(problems)} messages missing from --check")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
