#!/usr/bin/env python3
"""The commands of the README's shell blocks (or of another document's), run against the build, so that
what it tells a new user to type works as it says.

Usage: commands.py BINARY SOURCE_DIR [DOCUMENT]   (DOCUMENT relative to SOURCE_DIR; README.md if none)

Every line of a ```sh block is a command (after it, "# ..." is a comment for the reader; "status N"
in the comment is the exit status the command must end with, else 0). A line of commands joined by
"&&" is taken part by part. A part is one of two kinds:

- cheap: modasp (written build/modasp) or clingo on a file. It is run by bash in a folder of its own
  that holds build/modasp (the binary under test), examples/ (the bundled examples) and the files
  of the README's ```ma blocks marked <!-- file: NAME -->. A ```lp or ```text block right after a
  ```sh block is the exact standard output of its last command, a ```messages block its exact
  standard error. A command that needs clingo is skipped, and said so, when clingo is not on PATH.
- heavy: the set-up, the whole check, the package, the build and the installation (scripts/...,
  apt, cmake). They are not run here (scripts/check.sh itself runs the set-up, the build and the
  package in CI); the scripts they name must exist and be executable, the build they configure
  must be the source folder's, and the package that apt installs must be the one that
  scripts/package.sh writes.

A command of neither kind fails the test, so a new command cannot go unchecked.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FILE = re.compile(r"^<!-- file: ([A-Za-z0-9_.-]+) -->$")


def blocks(lines):
    """The README's fenced blocks: (language, text, first line number, marker line before it)."""
    found, i = [], 0
    while i < len(lines):
        if lines[i].startswith("```") and len(lines[i]) > 3:
            lang, start = lines[i][3:], i + 1
            end = start
            while end < len(lines) and lines[end] != "```":
                end += 1
            if end == len(lines):
                raise ValueError("the block at line %d is not closed" % (i + 1))
            j = i - 1
            while j >= 0 and lines[j].strip() == "":
                j -= 1
            marker = lines[j] if j >= 0 else ""
            found.append({"lang": lang, "text": "".join(l + "\n" for l in lines[start:end]),
                          "line": i + 1, "marker": marker, "end": end + 1})
            i = end + 1
        else:
            i += 1
    return found


def split_command(line):
    """(the parts joined by &&, the expected status)."""
    command, _, comment = line.partition(" #")
    m = re.search(r"\bstatus (\d+)", comment)
    return [p.strip() for p in command.split("&&")], int(m.group(1)) if m else 0


def heavy_problem(part, src):
    """None when the heavy command is sound; a problem otherwise; "cheap" for a cheap one."""
    words = part.split()
    if words[0] == "sudo":
        words = words[1:]
    if words[0].startswith("scripts/"):
        path = os.path.join(src, words[0])
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            return "%s is not an executable script of the checkout" % words[0]
        return None
    if words[0] == "apt" and words[1] == "install":
        m = re.fullmatch(r"\./(build-package)/modasp_\*\.deb", words[2])
        with open(os.path.join(src, "scripts/package.sh"), encoding="utf-8") as f:
            package = f.read()
        if not m or "build-package" not in package or ".deb" not in package:
            return "apt installs %s, which scripts/package.sh does not write" % words[2]
        return None
    if words[0] == "cmake":
        if "-S" in words and not os.path.isfile(os.path.join(src, words[words.index("-S") + 1], "CMakeLists.txt")):
            return "cmake -S names no source folder"
        if "--install" in words and "--prefix" not in words:
            return "cmake --install without --prefix"
        return None
    if words[0] in ("build/modasp", "clingo"):
        return "cheap"
    return "a command this test does not know: " + part


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    binary, src = os.path.abspath(argv[1]), argv[2]
    document = argv[3] if len(argv) == 4 else "README.md"
    with open(os.path.join(src, document), encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = blocks(lines)
    problems, ran, checked, skipped = [], 0, 0, 0
    has_clingo = shutil.which("clingo") is not None
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "build"))
        os.symlink(binary, os.path.join(work, "build", "modasp"))
        os.symlink(os.path.abspath(os.path.join(src, "examples")), os.path.join(work, "examples"))
        for b in found:
            m = FILE.match(b["marker"])
            if b["lang"] == "ma" and m:
                with open(os.path.join(work, m.group(1)), "w", encoding="utf-8") as f:
                    f.write(b["text"])
        for k, b in enumerate(found):
            if b["lang"] != "sh":
                continue
            expected = None
            if k + 1 < len(found) and found[k + 1]["lang"] in ("lp", "text", "messages") \
                    and all(l.strip() == "" for l in lines[b["end"]:found[k + 1]["line"] - 1]):
                expected = found[k + 1]
            commands = [l for l in b["text"].split("\n") if l.strip()]
            for n, line in enumerate(commands):
                parts, status = split_command(line)
                cheap = []
                for part in parts:
                    verdict = heavy_problem(part, src)
                    if verdict == "cheap":
                        cheap.append(part)
                    elif verdict:
                        problems.append("%s line %d: %s" % (document, b["line"] + 1 + n, verdict))
                    else:
                        checked += 1
                if not cheap:
                    continue
                script = " && ".join(cheap)
                if not has_clingo and ("clingo" in script.split() or "--solve" in script):
                    print("skipped (no clingo on PATH): " + script)
                    skipped += 1
                    continue
                done = subprocess.run(["bash", "-c", script], cwd=work, capture_output=True, timeout=120)
                ran += 1
                where = "%s line %d (%s)" % (document, b["line"] + 1 + n, script)
                if done.returncode != status:
                    problems.append("%s: status %d, not %d\n%s" % (where, done.returncode, status,
                                                                 done.stderr.decode("utf-8", "replace")))
                if expected and n == len(commands) - 1:
                    stream = done.stderr if expected["lang"] == "messages" else done.stdout
                    if stream.decode("utf-8", "replace") != expected["text"]:
                        problems.append("%s: its %s differs from the block at line %d:\n--- %s\n%s--- got\n%s" % (
                            where, "standard error" if expected["lang"] == "messages" else "standard output",
                            expected["line"], document, expected["text"], stream.decode("utf-8", "replace")))
    for p in problems:
        print(p)
    print("%d commands run, %d heavy ones checked, %d skipped: %s"
          % (ran, checked, skipped, "FAILED" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
