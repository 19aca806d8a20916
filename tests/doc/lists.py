#!/usr/bin/env python3
"""The options and the warning classes, as the program has them, against the lists of the language
guide, the manual page and the bash completion, and against the line that the help prints on standard
error; one list that drifts from the others fails this test.

Usage: lists.py BINARY SOURCE_DIR

The program's options are those that src/driver/main.cpp compares an argument with; its classes are
the lines of the list in src/support/warning_classes.h, each with a name that --warn must accept and a
description. An option is compared by
its word: "--solve=N" is "--solve=", every "--warn=..." is "--warn=".
"""
import re
import subprocess
import sys

WORD = re.compile(r"^(--?[a-z][a-z0-9-]*=?|--)")


def word(text):
    m = WORD.match(text)
    if not m:
        return None
    w = m.group(1)
    return w if "=" not in w else w[: w.index("=") + 1]


def program_options(src):
    with open(src + "/src/driver/main.cpp", encoding="utf-8") as f:
        code = f.read()
    found = re.findall(r'str(?:n)?cmp\(arg, "(-[^"]*)"', code)
    if not found:
        raise ValueError("main.cpp compares no argument with an option")
    return {word(o) for o in found}


def program_classes(src):
    """The names of the list's lines X(enumerator, "name", "description"), in order."""
    with open(src + "/src/support/warning_classes.h", encoding="utf-8") as f:
        code = f.read()
    lines = re.findall(r'^\s*X\((\w+), "([^"]*)", "((?:[^"\\]|\\.)*)"\)', code, re.M)
    if not lines or len(lines) != len(re.findall(r"^\s*X\(", code, re.M)):
        raise ValueError("warning_classes.h lists no class, or a line the list's shape does not fit")
    for enumerator, name, description in lines:
        if name != enumerator.replace("_", "-") or not description:
            raise ValueError("the class %s is listed as %r with the description %r" % (enumerator, name, description))
    return [name for _, name, _ in lines]


def section(lines, start, stop):
    """The lines after the first that start matches, up to the next that stop matches."""
    out, inside = [], False
    for line in lines:
        if inside and stop(line):
            break
        if inside:
            out.append(line)
        elif start(line):
            inside = True
    if not inside:
        raise ValueError("section not found")
    return out


def guide_lists(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    options, classes = set(), []
    table = section(lines, lambda l: l.startswith("| option |"), lambda l: not l.startswith("|"))
    for row in table[1:]:
        for item in re.findall(r"`([^`]+)`", row.split("|")[1]):
            options.add(word(item))
    table = section(lines, lambda l: l.startswith("| class |"), lambda l: not l.startswith("|"))
    for row in table[1:]:
        classes += re.findall(r"`([^`]+)`", row.split("|")[1])
    return options, classes


def manual_lists(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    body = section(lines, lambda l: l == ".SH OPTIONS", lambda l: l.startswith(".SH "))
    options = set()
    for i, line in enumerate(body[1:], 1):
        if body[i - 1] in (".TP", ".TQ"):
            text = re.sub(r"\\f[BIPR]", "", line).replace("\\-", "-")
            for item in re.findall(r'(?:^|\s|")(--?[a-z0-9=-]*)', text.split(" ", 1)[1]):
                if word(item):
                    options.add(word(item))
    # The classes are the bold words of the paragraph that says "The classes are".
    start = next(i for i, l in enumerate(body) if l.startswith("The classes are"))
    classes = []
    for line in body[start + 1:]:
        if line == "and":
            continue
        m = re.match(r"^\.BR? (\S+)", line)
        if not m:
            break
        classes.append(m.group(1).replace("\\-", "-"))
    return options, classes


def completion_lists(path):
    """What the completion offers after "-" and after "--warn=", asked of bash itself."""
    script = r'''
source "$1"
offer() {
    COMP_WORDS=(modasp "$1"); COMP_CWORD=1; COMP_LINE="modasp $1"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=(); _modasp modasp "$1" modasp; printf '%s\n' "${COMPREPLY[@]}"
}
COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
offer -
echo ==
offer --warn=
'''
    done = subprocess.run(["bash", "-c", script, "bash", path], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise ValueError("the completion failed: " + done.stderr)
    first, second = done.stdout.split("==\n")
    options = {word(o) for o in first.split()}
    offered = [c[len("--warn="):] for c in second.split()]
    classes = [c for c in offered if c not in ("all", "none") and not c.startswith("no-")]
    missing = [c for c in classes if "no-" + c not in offered] + [c for c in ("all", "none") if c not in offered]
    if missing:
        raise ValueError("the completion of --warn= lacks " + ", ".join("no-" + c for c in missing))
    return options, classes


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().split("\n\n")[1], file=sys.stderr)
        return 2
    binary, src = argv[1], argv[2]
    options, classes = program_options(src), program_classes(src)
    problems = []

    for c in classes + ["no-" + classes[0], "all", "none"]:
        done = subprocess.run([binary, "--warn=" + c], input=b"a.\n", capture_output=True, timeout=60)
        if done.returncode != 0:
            problems.append("modasp refuses --warn=%s (status %d)" % (c, done.returncode))
    done = subprocess.run([binary, "--warn=no-such-class"], input=b"a.\n", capture_output=True, timeout=60)
    if done.returncode != 2:
        problems.append("modasp accepts --warn=no-such-class")

    # The help's line on standard error names every long option the help text leaves out.
    done = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=60)
    m = re.fullmatch(r"modasp: more options: (.*); see man modasp\n", done.stderr)
    if not m:
        problems.append("--help's standard error is not the line of more options: %r" % done.stderr)
    else:
        named = {o.strip() for o in m.group(1).split(",")}
        long_options = {o.rstrip("=") for o in options if o.startswith("--") and o not in ("--", "--help")}
        if named != long_options:
            problems.append("the help's line names %s; the program has %s"
                            % (", ".join(sorted(named)), ", ".join(sorted(long_options))))

    for name, (their_options, their_classes) in (
            ("the guide (doc/language.md)", guide_lists(src + "/doc/language.md")),
            ("the manual (doc/modasp.1)", manual_lists(src + "/doc/modasp.1")),
            ("the completion (editors/bash/modasp)", completion_lists(src + "/editors/bash/modasp"))):
        if their_options != options:
            problems.append("%s: options %s missing, %s unknown to the program" % (
                name, sorted(options - their_options), sorted(their_options - options)))
        if sorted(their_classes) != sorted(classes):
            problems.append("%s: classes %s missing, %s unknown to the program" % (
                name, sorted(set(classes) - set(their_classes)), sorted(set(their_classes) - set(classes))))
        elif len(set(their_classes)) != len(their_classes):
            problems.append("%s names a class twice" % name)

    for p in problems:
        print(p)
    print("%d options, %d warning classes: %s" % (len(options), len(classes), "FAILED" if problems else "agree"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
