#!/bin/sh
# Stands in for a clingo whose answer breaks off in the middle of the document.
cat >/dev/null
printf '{\n  "Solver": "clingo version 5.4.1",\n  "Call": [\n    {\n      "Witnesses": [\n'
exit 10
