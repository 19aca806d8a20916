#!/bin/sh
# Stands in for clingo and answers with one witness holding every line of its program, a fact
# `p(...).` becoming the atom p(...). sed writes while it reads, so a caller that wrote the whole program
# before reading would wait forever once both pipes are full.
printf '{"Call": [{"Witnesses": [{"Value": [\n'
sed -e 's/\.$//' -e 's/.*/"&",/'
printf '"end"]}]}], "Result": "SATISFIABLE", "Models": {"Number": 1, "More": "yes"}}\n'
exit 10
