#!/usr/bin/env bash
# The VS Code grammar: the annotated models under tests/editors/tm/ checked with vscode-tmgrammar-test,
# which is installed with npm into BUILD_DIR/tmgrammar-test the first time (never into the sources).
# The annotated copies of the bundled examples must still be the examples, line for line.
# Usage: run_tm.sh BUILD_DIR      (exit 77, reported by CTest as skipped, without node or npm)
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node or npm is not installed"
  exit 77
fi
tool="$build/tmgrammar-test/node_modules/.bin/vscode-tmgrammar-test"
if [ ! -x "$tool" ]; then
  mkdir -p "$build/tmgrammar-test"
  # A lock keeps two test runs from installing into the same folder at once.
  ( flock 9
    [ -x "$tool" ] || npm install --prefix "$build/tmgrammar-test" --no-audit --no-fund --loglevel=error \
      vscode-tmgrammar-test@0.1.3 ) 9>"$build/tmgrammar-test/.lock" || { echo "npm install failed"; exit 1; }
fi

status=0
for example in "$top"/examples/*.ma; do
  name=$(basename "$example" .ma)
  annotated="$here/tm/$name.test.ma"
  if [ ! -f "$annotated" ]; then
    echo "no annotated copy of examples/$name.ma"; status=1; continue
  fi
  # The header and the assertion lines ("%" followed by blanks and "^", or by "<") are not the model's.
  if ! diff <(grep -vE '^%( SYNTAX TEST | *\^| *<)' "$annotated") "$example" >/dev/null; then
    echo "tests/editors/tm/$name.test.ma is no longer a copy of examples/$name.ma:"
    diff <(grep -vE '^%( SYNTAX TEST | *\^| *<)' "$annotated") "$example"
    status=1
  fi
done
cd "$top" || exit 1
"$tool" --compact --config editors/vscode/package.json 'tests/editors/tm/*.test.ma' || status=1
exit "$status"
