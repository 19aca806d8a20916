#!/bin/sh
# Stands in for a clingo that searches until SIGINT, then reports the one answer set it had found,
# as clingo does, with its exit status for an interrupted satisfiable search. Creates $STUB_READY
# (or, when that is unset, a file named by its pid in $STUB_READY_DIR) once it is ready for the signal.
trap 'printf "%s\n" "{\"Call\": [{\"Witnesses\": [{\"Value\": [\"total(1)\"]}]}], \"Result\": \"SATISFIABLE\", \"Models\": {\"Number\": 1, \"More\": \"yes\"}}"; exit 11' INT
cat >/dev/null
: > "${STUB_READY:-$STUB_READY_DIR/$$}"
while :; do sleep 0.05; done
