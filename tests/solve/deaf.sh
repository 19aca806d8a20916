#!/bin/sh
# Stands in for a clingo that answers without reading its program: it exits at once, so a writer
# that keeps writing meets a closed pipe.
printf '{"Call": [{"Witnesses": [{"Value": ["total(3)"]}]}], "Result": "SATISFIABLE",'
printf ' "Models": {"Number": 1, "More": "no"}}\n'
exit 30
