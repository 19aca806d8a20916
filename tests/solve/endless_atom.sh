#!/bin/sh
# Stands in for a clingo whose second answer set holds an atom of STUB_BYTES bytes (5 MB when unset),
# a whole document all the same.
cat >/dev/null
printf '{"Call": [{"Witnesses": [{"Value": ["p(true)"]}, {"Value": ["'
head -c "${STUB_BYTES:-5000000}" /dev/zero | tr '\0' a
printf '"]}]}], "Result": "SATISFIABLE", "Models": {"Number": 2, "More": "yes"}}\n'
exit 10
