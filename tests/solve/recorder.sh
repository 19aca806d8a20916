#!/bin/sh
# Stands in for clingo and keeps what it was given: its arguments one a line in $STUB_DIR/args, its
# standard input in $STUB_DIR/input, the mask of the signals it ignores in $STUB_DIR/ignored (hex).
# Answers UNSATISFIABLE.
printf '%s\n' "$@" > "$STUB_DIR/args"
sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > "$STUB_DIR/ignored"
cat > "$STUB_DIR/input"
printf '{"Call": [{}], "Result": "UNSATISFIABLE", "Models": {"Number": 0, "More": "no"}}\n'
exit 20
