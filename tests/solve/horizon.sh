#!/bin/sh
# Stands in for clingo on a plan with a horizon: the value K of `-c NAME=K` decides the answer.
# K below STUB_FIRST: unsatisfiable; K equal to STUB_UNKNOWN: unknown; else one answer step(K).
# With STUB_LOG set, each K is appended to that file.
cat >/dev/null
k=
while [ $# -gt 0 ]; do
    if [ "$1" = -c ]; then k=${2#*=}; shift; fi
    shift
done
[ -n "$STUB_LOG" ] && echo "$k" >>"$STUB_LOG"
if [ "$k" = "${STUB_UNKNOWN:-none}" ]; then
    printf '{"Call": [{"Witnesses": []}], "Result": "UNKNOWN", "Models": {"Number": 0, "More": "yes"}}\n'
    exit 0
fi
if [ "$k" -lt "${STUB_FIRST:-0}" ]; then
    printf '{"Call": [{"Witnesses": []}], "Result": "UNSATISFIABLE", "Models": {"Number": 0, "More": "no"}}\n'
    exit 20
fi
printf '{"Call": [{"Witnesses": [{"Value": ["step(%s)"]}]}], "Result": "SATISFIABLE", "Models": {"Number": 1, "More": "yes"}}\n' "$k"
exit 10
