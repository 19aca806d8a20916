#!/bin/sh
# Stands in for clingo and keeps what it was given: its arguments one a line in $STUB_DIR/args, its
# standard input in $STUB_DIR/input. Answers UNSATISFIABLE.
printf '%s\n' "$@" > "$STUB_DIR/args"
cat > "$STUB_DIR/input"
printf '{"Call": [{}], "Result": "UNSATISFIABLE", "Models": {"Number": 0, "More": "no"}}\n'
exit 20
