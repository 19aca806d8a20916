#!/bin/sh
# Stands in for clingo that has something to say about lines of its program: the lines of the file
# STUB_MESSAGES on standard error, then no answer with the exit status STUB_STATUS (65 when unset).
cat >/dev/null
cat "$STUB_MESSAGES" >&2
exit "${STUB_STATUS:-65}"
