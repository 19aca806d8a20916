#!/usr/bin/env python3
"""The examples of the language guide (its tour and its traps), run as golden cases, so that the
guide cannot drift from what the translator prints.

Usage: tour.py BINARY GUIDE [NAME ...]   (no NAME: every example)
       tour.py --list GUIDE              (the names, one a line)

An example is three things in a row in the guide, with only blank lines between them:

    <!-- tour: NAME -->                        its name; "args: ..." (shell words) and
                                                "status: N" (default 0) may follow the name
    ```ma                                       the input, written to model.ma in a folder of its own,
    ...                                         which is the current one; the command line names it
    ```
    ```lp                                       the exact standard output; standard error is empty
    ...
    ```

In place of the ```lp block, a ```messages block is the exact standard error, and standard output
must then be empty (the messages of --check). A marker that is not followed by both blocks is an
error, so an example cannot silently stop being checked.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- tour: ([A-Za-z0-9_.-]+)((?: +(?:args|status): [^>]*?)*) -->$")
OPTION = re.compile(r"(args|status): (.*?)(?= (?:args|status): |$)")


def fenced(lines, i, *langs):
    """The block of one of the given languages that starts at line i (after blank lines):
    (language, text, next line)."""
    while i < len(lines) and lines[i].strip() == "":
        i += 1
    lang = lines[i][3:] if i < len(lines) and lines[i].startswith("```") else None
    if lang not in langs:
        raise ValueError("expected a ```%s block at line %d" % (" or ```".join(langs), i + 1))
    start = i + 1
    end = start
    while end < len(lines) and lines[end] != "```":
        end += 1
    if end == len(lines):
        raise ValueError("the ```%s block at line %d is not closed" % (lang, i + 1))
    return lang, "".join(line + "\n" for line in lines[start:end]), end + 1


def examples(guide):
    with open(guide, encoding="utf-8") as f:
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
        _, source, j = fenced(lines, i + 1, "ma")
        lang, output, _ = fenced(lines, j, "lp", "messages")
        found.append({"name": name, "line": i + 1, "args": shlex.split(options.get("args", "")),
                      "status": int(options.get("status", "0")), "input": source,
                      "stdout": output if lang == "lp" else "", "stderr": output if lang == "messages" else ""})
    if not found:
        raise ValueError("no tour example in " + guide)
    return found


def run(binary, example):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "model.ma"), "w", encoding="utf-8") as f:
            f.write(example["input"])
        done = subprocess.run([os.path.abspath(binary)] + example["args"] + ["model.ma"], cwd=work,
                              capture_output=True, timeout=60)
    problems = []
    for stream, got in (("stdout", done.stdout), ("stderr", done.stderr)):
        got = got.decode("utf-8", "replace")
        if got != example[stream]:
            problems.append("standard %s differs:\n--- guide\n%s--- modasp\n%s"
                            % ("output" if stream == "stdout" else "error", example[stream], got))
    if done.returncode != example["status"]:
        problems.append("exit status %d, the guide says %d" % (done.returncode, example["status"]))
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        found = examples(argv[2])
    except ValueError as error:
        print("guide: %s" % error)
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
            print("FAIL %s (guide line %d, args %s)" % (example["name"], example["line"], example["args"]))
            for problem in problems:
                print(problem)
    print("%d passed, %d failed" % (len(chosen) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
