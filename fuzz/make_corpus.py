#!/usr/bin/env python3
"""Writes a seed corpus for the fuzz target: every input of the golden cases and every example,
each behind a few option bytes (the first byte of a fuzz input chooses the options).

Usage: make_corpus.py OUTDIR"""
import glob
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
import run_cases  # noqa: E402

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
inputs = []
for path in sorted(glob.glob(os.path.join(root, "tests", "cases", "*.cases"))):
    for case in run_cases.parse(path):
        for name, _flags, data in case["sections"]:
            if name in ("input", "stdin", "file"):
                inputs.append(data)
for path in sorted(glob.glob(os.path.join(root, "examples", "*.ma"))):
    with open(path, "rb") as f:
        inputs.append(f.read())
# No options; -a -p -t; -s -y; -dd; --clingo; --clingo -a -p -t; --check.
option_bytes = [0x00, 0x13, 0x0c, 0x40, 0x80, 0x93, 0x88]
count = 0
for data in inputs:
    for i, o in enumerate(option_bytes):
        seed = bytes([o]) + data
        name = hashlib.sha1(seed).hexdigest()
        with open(os.path.join(out, name), "wb") as f:
            f.write(seed)
        count += 1
print(f"{count} seeds in {out}")
