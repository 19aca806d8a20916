#!/usr/bin/env python3
"""Writes the inputs of the allocation-failure sweep into a folder, one file each: every input of
the golden cases (tests/cases/*.cases, read by tests/run_cases.py), every bundled example and two
large models, each text once.

Usage: inputs.py OUTDIR"""
import glob
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import run_cases  # noqa: E402


def inputs():
    """(name, bytes) of every input, in a fixed order."""
    for path in sorted(glob.glob(os.path.join(run_cases.TOP, "tests", "cases", "*.cases"))):
        group = os.path.basename(path)[:-len(".cases")]
        for case in run_cases.parse(path):
            for i, (section, _flags, data) in enumerate(case["sections"]):
                if section in ("input", "stdin", "file"):
                    yield f"{group}.{case['name']}.{i}", data
    for path in sorted(glob.glob(os.path.join(run_cases.TOP, "examples", "*.ma"))):
        with open(path, "rb") as f:
            yield "example." + os.path.basename(path)[:-len(".ma")], f.read()
    # Larger than the first chunk of an arena, and than the part of a statement that the default
    # program compacts: the arenas grow and rewind.
    yield "generated.long-conjunction", b" & ".join([b"p"] * 10000) + b".\n"
    yield "generated.many-statements", b"".join(b"p%d <- p%d & not q.\n" % (i, i + 1) for i in range(1000))


def main():
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    seen = set()
    for name, data in inputs():
        if data in seen:
            continue
        seen.add(data)
        with open(os.path.join(out, re.sub(r"[^A-Za-z0-9_.-]", "_", name)), "wb") as f:
            f.write(data)
    print(f"{len(seen)} inputs in {out}")


if __name__ == "__main__":
    main()
