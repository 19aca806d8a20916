#!/bin/sh
# Stands in for a clingo that rejects its program: a message on standard error, no answer, and the
# exit status STUB_STATUS (65, clingo's code for an error, when unset).
cat >/dev/null
echo 'stub solver: syntax error in the program' >&2
exit "${STUB_STATUS:-65}"
