#!/bin/sh
# Stands in for clingo on a program with a known conflict: unsatisfiable exactly when the program
# holds every line of the file STUB_CONFLICT (an empty file: always), else one empty answer.
program=$(cat)
while IFS= read -r line; do
    if ! printf '%s\n' "$program" | grep -qxF -- "$line"; then
        printf '{"Call": [{"Witnesses": [{"Value": []}]}], "Result": "SATISFIABLE", "Models": {"Number": 1, "More": "yes"}}\n'
        exit 10
    fi
done <"$STUB_CONFLICT"
printf '{"Call": [{"Witnesses": []}], "Result": "UNSATISFIABLE", "Models": {"Number": 0, "More": "no"}}\n'
exit 20
