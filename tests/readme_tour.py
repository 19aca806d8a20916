#!/usr/bin/env python3
"""The examples of the README's language tour, run as golden cases, so that the README cannot drift
from what the translator prints.

Usage: readme_tour.py BINARY README [NAME ...]   (no NAME: every example)
       readme_tour.py --list README              (the names, one a line)

An example is three things in a row in the README, with only blank lines between them:

    <!-- tour: NAME -->                        its name; "args: ..." (shell words) and
                                                "status: N" (default 0) may follow the name
    ```ma                                       the input, written to a file named on the command line
    ...
    ```
    ```lp                                       the exact standard output
    ...
    ```

Standard error must be empty. A marker that is not followed by both blocks is an error, so an example
cannot silently stop being checked.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- tour: ([A-Za-z0-9_.-]+)((?: +(?:args|status): [^>]*?)*) -->$")
OPTION = re.compile(r"(args|status): (.*?)(?= (?:args|status): |$)")


def fenced(lines, i, lang):
    """The block of the given language that starts at line i (after blank lines): (text, next line)."""
    while i < len(lines) and lines[i].strip() == "":
        i += 1
    if i >= len(lines) or lines[i] != "```" + lang:
        raise ValueError("expected a ```%s block at line %d" % (lang, i + 1))
    start = i + 1
    end = start
    while end < len(lines) and lines[end] != "```":
        end += 1
    if end == len(lines):
        raise ValueError("the ```%s block at line %d is not closed" % (lang, i + 1))
    return "".join(line + "\n" for line in lines[start:end]), end + 1


def examples(readme):
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = []
    names = set()
    for i, line in enumerate(lines):
        if not line.startswith("<!-- tour:"):
            continue
        m = MARKER.match(line)
        if not m:
            raise ValueError("line %d: malformed tour marker: %s" % (i + 1, line))
        name = m.group(1)
        if name in names:
            raise ValueError("line %d: a second example named %s" % (i + 1, name))
        names.add(name)
        options = dict(OPTION.findall(m.group(2).strip()))
        source, j = fenced(lines, i + 1, "ma")
        output, _ = fenced(lines, j, "lp")
        found.append({"name": name, "line": i + 1, "args": shlex.split(options.get("args", "")),
                      "status": int(options.get("status", "0")), "input": source, "stdout": output})
    if not found:
        raise ValueError("no tour example in " + readme)
    return found


def run(binary, example):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "tour.ma")
        with open(path, "w", encoding="utf-8") as f:
            f.write(example["input"])
        done = subprocess.run([binary] + example["args"] + [path], capture_output=True, timeout=60)
    problems = []
    stdout = done.stdout.decode("utf-8", "replace")
    if stdout != example["stdout"]:
        problems.append("standard output differs:\n--- README\n%s--- modasp\n%s" % (example["stdout"], stdout))
    if done.stderr:
        problems.append("standard error is not empty:\n" + done.stderr.decode("utf-8", "replace"))
    if done.returncode != example["status"]:
        problems.append("exit status %d, the README says %d" % (done.returncode, example["status"]))
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        found = examples(argv[2])
    except ValueError as error:
        print("README tour: %s" % error)
        return 1
    if argv[1] == "--list":
        for example in found:
            print(example["name"])
        return 0
    binary, wanted = argv[1], set(argv[3:])
    chosen = [e for e in found if not wanted or e["name"] in wanted]
    missing = wanted - {e["name"] for e in chosen}
    if missing:
        print("no such tour example: " + ", ".join(sorted(missing)))
        return 1
    failed = 0
    for example in chosen:
        problems = run(binary, example)
        if problems:
            failed += 1
            print("FAIL %s (README line %d, args %s)" % (example["name"], example["line"], example["args"]))
            for problem in problems:
                print(problem)
    print("%d passed, %d failed" % (len(chosen) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
