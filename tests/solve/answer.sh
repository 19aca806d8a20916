#!/bin/sh
# Stands in for clingo with a fixed answer: reads the program, prints the JSON document in the file
# STUB_ANSWER and exits with STUB_STATUS (10 when unset).
cat >/dev/null
cat "$STUB_ANSWER"
exit "${STUB_STATUS:-10}"
