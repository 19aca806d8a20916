#!/usr/bin/env bash
# The manual page formats without a single warning, and man renders every section of it.
# Usage: man_page.sh PAGE     (exit 77, reported by CTest as skipped, when groff or man is missing)
set -uo pipefail
page=$1
if ! command -v groff >/dev/null || ! command -v man >/dev/null; then
  echo "skipped: groff or man is not installed"
  exit 77
fi
status=0
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns:"; echo "$warnings"; status=1
fi
# man -l formats the page as a reader sees it; its own complaints (a bad macro, a missing
# file) go to standard error.
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
rendered=$(MANWIDTH=80 MAN_KEEP_FORMATTING=0 man -l "$page" 2>"$errfile" | col -b)
errors=$(cat "$errfile")
if [ -n "$errors" ]; then
  echo "man complains:"; echo "$errors"; status=1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
  if ! grep -qx "$section" <<<"$rendered"; then
    echo "section missing from the rendered page: $section"; status=1
  fi
done
# Every option of the command line is described under OPTIONS.
options=$(sed -n '/^OPTIONS$/,/^EXIT STATUS$/p' <<<"$rendered")
for option in -p -t -y -a -s -d -dd -h --help --version --clingo --solve --json --check --warn=CLASS; do
  if ! grep -qE -- "^ +${option}( |,|$)|, ${option}( |$)" <<<"$options"; then
    echo "option not described: $option"; status=1
  fi
done
# Unescaped roff requests in example text show up as stray dots at the line start.
if grep -qE '^ +\.[A-Za-z]{1,2}( |$)' <<<"$rendered"; then
  echo "a request leaked into the text:"; grep -nE '^ +\.[A-Za-z]{1,2}( |$)' <<<"$rendered"; status=1
fi
[ "$status" -eq 0 ] && echo "manual page ok"
exit "$status"
