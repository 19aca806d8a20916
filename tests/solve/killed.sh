#!/bin/sh
# Stands in for a clingo that dies from a signal in the middle of its answer.
cat >/dev/null
printf '{\n  "Solver": "clingo version 5.4.1",\n'
kill -KILL $$
