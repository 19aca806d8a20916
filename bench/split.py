#!/usr/bin/env python3
"""Splits modasp's time on one input between scanning, parsing, building texts and writing.

It builds two stripped variants of the translator next to the release build: one that only
scans (calls the scanner until the end of the input), and one that scans and parses with the
same grammar but no actions. Then it times, best of --runs each, on the same file:
  wc -w FILE, scan only, scan + parse, the whole translation with its output to /dev/null,
  and the whole translation with its output written to a file.

Usage: split.py FILE [--runs N] [--build DIR]   (DIR: a release build folder, default build-bench)
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

SCAN_ONLY = r'''
#include <fcntl.h>
#include <cstdio>
#include "parser/tokens.h"
#include "scanner/scanner.h"
#include "session/session.h"
int main(int, char** argv) {
    output out(1);
    session s(translation_options{}, out);
    s.scan.in.fd = ::open(argv[1], O_RDONLY);
    scanner_open(s);
    YYSTYPE value;
    span where;
    long tokens = 0;
    // The token texts live in the statement arena: give it back now and then, as the parser does.
    while (next_token(&value, &where, s.scanner) > 0)
        if ((++tokens & 1023) == 0) s.statement_arena.reset();
    std::printf("%ld tokens\n", tokens);
}
'''

PARSE_ONLY = r'''
#include <fcntl.h>
#include "scanner/scanner.h"
#include "session/session.h"
int yyparse(session& s);
int main(int, char** argv) {
    output out(1);
    session s(translation_options{}, out);
    s.scan.in.fd = ::open(argv[1], O_RDONLY);
    scanner_open(s);
    return yyparse(s);
}
'''


def strip_actions(grammar_path, work):
    """The same grammar with no actions, rebuilt from bison's own reading of it (its XML report):
    the same rules in the same order, the same tokens with the same codes, the same semantic value
    type, and bison's default action everywhere."""
    report = os.path.join(work, "grammar.xml")
    subprocess.run(["bison", "-Wnone", "--xml=" + report, "-o", os.path.join(work, "report.cpp"), grammar_path],
                   check=True)
    grammar = ET.parse(report).getroot().find("grammar")
    with open(grammar_path) as f:
        source = f.read()
    union = re.search(r"\n%union \{.*?\n\}", source, re.S)
    # Locations as the real parser tracks them, and the same pure parser over the same reentrant
    # scanner, whose state is a session's.
    out = ['%locations\n%define api.location.type {span}\n%define api.pure full\n',
           '%parse-param {session& s}\n%lex-param {session& s}\n',
           '%code requires {\n#include "parser/records.h"\nclass session;\n#define YYLTYPE_IS_TRIVIAL 1\n}\n',
           '%code {\n#include "session/session.h"\nint next_token(YYSTYPE* value, span* where, void* scanner);\n'
           "static long tokens = 0;\n"
           "static int yylex(YYSTYPE* value, span* where, session& s) {\n"
           "    int t = next_token(value, where, s.scanner);\n"
           "    if ((++tokens & 1023) == 0) s.statement_arena.reset();\n    return t;\n}\n"
           "static void yyerror(const span*, session&, const char*) {}\n#define YYMAXDEPTH (PTRDIFF_MAX / 64)\n"
           "#define YYLLOC_DEFAULT(current, rhs, n) do { (current).begin = (n) ? YYRHSLOC(rhs, 1).begin : "
           "YYRHSLOC(rhs, 0).end; (current).end = YYRHSLOC(rhs, n).end; } while (0)\n}\n",
           union.group(0) + "\n"]
    for t in grammar.find("terminals"):
        number = int(t.get("token-number"))
        name = t.get("name")
        if number < 258:
            continue
        # A token declared with an alias is named by the alias in the report, and in the rules.
        out.append(f"%token TOKEN_{number} {number} {name}\n" if name.startswith('"') else f"%token {name} {number}\n")
    out.append("%%\n")
    for r in grammar.find("rules"):
        lhs = r.find("lhs").text
        if lhs == "$accept":
            continue
        rhs = [s.text for s in r.find("rhs") if s.tag == "symbol"]
        out.append(f"{lhs} : {' '.join(rhs)} ;\n")
    out.append("%%\n")
    return "".join(out)


def build_variants(build):
    """Builds scan_only and parse_only next to the release build in BUILD (which must exist);
    returns the folder that holds them."""
    work = os.path.join(build, "split")
    os.makedirs(work, exist_ok=True)
    flags = ["-O2", "-std=c++20", "-w", "-I", os.path.join(TOP, "src"), "-I", os.path.join(TOP, "include"), "-I",
             os.path.join(build, "generated")]
    core = os.path.join(build, "libmodasp.a")
    stripped = strip_actions(os.path.join(TOP, "src", "parser", "parser.y"), work)
    with open(os.path.join(work, "grammar.y"), "w") as f:
        f.write(stripped)
    subprocess.run(["bison", "-Wno-conflicts-sr", "-Wno-conflicts-rr", "-Wno-other", "-o",
                    os.path.join(work, "grammar.cpp"), os.path.join(work, "grammar.y")], check=True)
    for name, source, extra in (("scan_only", SCAN_ONLY, []),
                                ("parse_only", PARSE_ONLY, [os.path.join(work, "grammar.cpp")])):
        path = os.path.join(work, name + ".cpp")
        with open(path, "w") as f:
            f.write(source)
        subprocess.run(["g++"] + flags + [path] + extra + [core, "-o", os.path.join(work, name)], check=True)
    return work


def best(cmd, runs, stdout=subprocess.DEVNULL):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=stdout, check=False, env=dict(os.environ, LC_ALL="C"))
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("file")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(TOP, "build-bench"))
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    subprocess.run(["cmake", "-S", TOP, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DMODASP_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", str(os.cpu_count() or 2)], check=True,
                   stdout=subprocess.DEVNULL)
    work = build_variants(build)
    modasp = os.path.join(build, "modasp")
    model = args.file
    if not os.path.isfile(model):
        raise SystemExit(f"no such file: {model}")
    rows = [("wc -w", best(["wc", "-w", model], args.runs)),
            ("scan only", best([os.path.join(work, "scan_only"), model], args.runs)),
            ("scan + parse, no actions", best([os.path.join(work, "parse_only"), model], args.runs)),
            ("translation, output to /dev/null", best([modasp, model], args.runs))]
    with tempfile.NamedTemporaryFile(dir=work) as out:
        rows.append(("translation, output to a file", best([modasp, model], args.runs, stdout=out)))
    wc = rows[0][1]
    size = os.path.getsize(model) / 1e6
    print(f"{model}: {size:.1f} MB, best of {args.runs}")
    floor = rows[2][1]
    print("| step | time s | over wc -w | over the parse with no actions |")
    print("| --- | --- | --- | --- |")
    for name, t in rows:
        print(f"| {name} | {t:.3f} | {t / wc:.2f}x | {t / floor:.2f}x |")
    scan, parse, full = rows[1][1], rows[2][1], rows[3][1]
    print(f"split of the translation: scanning {scan / full:.0%}, parsing {(parse - scan) / full:.0%}, "
          f"building texts and keeping them {(full - parse) / full:.0%}")


if __name__ == "__main__":
    sys.exit(main())
