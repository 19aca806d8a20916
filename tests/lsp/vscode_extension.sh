#!/usr/bin/env bash
# The VS Code extension under editors/vscode: installed from its lockfile and bundled with esbuild
# in BUILD_DIR/vscode-extension (never in the sources), then its manifest and bundle checked.
# Usage: vscode_extension.sh SOURCE_DIR BUILD_DIR      (exit 77, skipped, without node or npm)
set -uo pipefail
source=$1/editors/vscode
work=$(mkdir -p "$2" && cd "$2" && pwd)/vscode-extension
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: node or npm is not installed"
  exit 77
fi
mkdir -p "$work"
# A lock keeps two test runs from installing into the same folder at once.
( flock 9
  rm -rf "$work/src" "$work/dist" "$work/syntaxes"
  cp -r "$source/package.json" "$source/package-lock.json" "$source/language-configuration.json" \
        "$source/src" "$source/syntaxes" "$work/"
  cd "$work" || exit 1
  npm ci --no-audit --no-fund --loglevel=error >/dev/null || { echo "npm ci failed"; exit 1; }
  npm run --silent build || { echo "the bundle did not build"; exit 1; }
  node "$here/check_extension.js" "$work"
) 9>"$work.lock"
