#!/usr/bin/env bash
# The bash completion of modasp: options for "--c", warning classes after "--warn=", model files
# (and folders, not other files) for a file prefix, and plain files after "--".
# Usage: bash_completion.sh COMPLETION_FILE
set -uo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir models.d
touch model_a.ma model_b.ma model.lp notes.txt

status=0
# complete WORDS... : runs the completion function as bash would on the command line WORDS, the
# last word being the one under the cursor, and prints the candidates sorted, one a line.
# The words are split as readline splits them when "=" is not a word break; the interactive test
# (bash_interactive.py) covers readline's default, which splits at "=".
COMP_WORDBREAKS=${COMP_WORDBREAKS//=/}
complete_line() {
    COMP_WORDS=("$@")
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _modasp modasp "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
    local want=$1; shift
    local got
    got=$(complete_line "$@" | paste -sd' ')
    if [ "$got" != "$want" ]; then
        echo "completing [$*]: expected [$want], got [$got]"
        status=1
    fi
}

expect "--check --clingo --consequences"      modasp --c
expect "--solve --solve="                     modasp -p --so
expect "-d -dd"                               modasp -d
expect "--warn=no-value --warn=no-value-unused --warn=no-variable" modasp --warn=no-va
expect "--warn=aggregate-global --warn=all --warn=argument --warn=arity" modasp --warn=a
expect "--warn=no-undefined --warn=no-unsafe" modasp --warn=no-u
expect "model_a.ma model_b.ma models.d"       modasp mod
expect "model_a.ma"                           modasp -a model_a
expect ""                                     modasp note
expect "model.lp model_a.ma model_b.ma models.d" modasp x.ma -- mod
[ "$status" -eq 0 ] && echo "bash completion ok"
exit "$status"
