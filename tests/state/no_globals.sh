#!/usr/bin/env bash
# The library holds no mutable state of its own: no object file of it has a variable in a writable
# data section (constant tables live in read-only ones). Two exceptions are known: the parser
# generator's initial location, which is never written, and the compiler's references for exception
# handling.
#
#     no_globals.sh OBJECT_DIR...
set -euo pipefail
command -v objdump >/dev/null || { echo "objdump not found"; exit 77; }
found=0
while IFS= read -r object; do
  symbols=$(objdump -t "$object" |
    awk '$0 ~ /[ \t]\.(bss|data|tbss|tdata)([ \t.]|$)/ && $0 !~ /\.data\.rel\.ro/ && $NF !~ /^\./ {print $NF}' |
    c++filt | grep -vE '^DW\.ref\.|::yyloc_default$' || true)
  if [ -n "$symbols" ]; then
    echo "mutable state in ${object##*/}:"
    sed 's/^/  /' <<<"$symbols"
    found=1
  fi
done < <(find "$@" -name '*.o')
[ "$found" -eq 0 ] && echo "no mutable state at namespace scope or in function statics"
exit "$found"
