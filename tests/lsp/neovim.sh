#!/usr/bin/env bash
# One case of tests/lsp/neovim.lua: Neovim's own LSP client, headless, talking to modasp --lsp.
# Usage: neovim.sh MODASP EXAMPLES CASE      (exit 77, reported by CTest as skipped, without nvim)
set -uo pipefail
if ! command -v nvim >/dev/null; then
  echo "skipped: nvim is not installed"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No user configuration, no shada, no swap files: the client as it comes.
MODASP=$1 EXAMPLES=$2 CASE=$3 WORK=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_STATE_HOME=$work \
  timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $here/neovim.lua" </dev/null
status=$?
[ "$status" -eq 0 ] && echo "passed: $3"
exit "$status"
