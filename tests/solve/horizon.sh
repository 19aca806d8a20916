#!/bin/sh
# Stands in for clingo on a plan with a horizon: the value K of `-c NAME=K` decides the answer.
# K below STUB_FIRST: unsatisfiable; K equal to STUB_UNKNOWN: unknown; equal to STUB_LATE_INTERRUPT:
# unsatisfiable with the exit status of a search interrupted after it was complete (21); equal to
# STUB_FAIL: a message and clingo's exit status for an error (65); equal to STUB_CRASH: killed by
# a signal; else one answer step(K). With STUB_LOG set, each K is appended to that file.
cat >/dev/null
k=
while [ $# -gt 0 ]; do
    if [ "$1" = -c ]; then k=${2#*=}; shift; fi
    shift
done
[ -n "$STUB_LOG" ] && echo "$k" >>"$STUB_LOG"
unsatisfiable='{"Call": [{"Witnesses": []}], "Result": "UNSATISFIABLE", "Models": {"Number": 0, "More": "no"}}'
case "$k" in
"${STUB_UNKNOWN:-none}")
    printf '{"Call": [{"Witnesses": []}], "Result": "UNKNOWN", "Models": {"Number": 0, "More": "yes"}}\n'
    exit 0 ;;
"${STUB_LATE_INTERRUPT:-none}")
    printf '%s\n' "$unsatisfiable"
    exit 21 ;;
"${STUB_FAIL:-none}")
    echo "stub solver: out of memory at $k" >&2
    exit 65 ;;
"${STUB_CRASH:-none}")
    kill -KILL $$ ;;
esac
if [ "$k" -lt "${STUB_FIRST:-0}" ]; then
    printf '%s\n' "$unsatisfiable"
    exit 20
fi
printf '{"Call": [{"Witnesses": [{"Value": ["step(%s)"]}]}], "Result": "SATISFIABLE", "Models": {"Number": 1, "More": "yes"}}\n' "$k"
exit 10
