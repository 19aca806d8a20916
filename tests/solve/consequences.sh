#!/bin/sh
# Stands in for clingo's brave and cautious reasoning: reads the program, prints the JSON document in
# the file STUB_BRAVE or STUB_CAUTIOUS as its --enum-mode asks (STUB_ANSWER without one) and exits
# with STUB_STATUS (30 when unset).
cat >/dev/null
answer=$STUB_ANSWER
for a in "$@"; do
    case "$a" in
    --enum-mode=brave) answer=$STUB_BRAVE ;;
    --enum-mode=cautious) answer=$STUB_CAUTIOUS ;;
    esac
done
cat "$answer"
exit "${STUB_STATUS:-30}"
