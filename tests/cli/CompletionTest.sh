#!/usr/bin/env bash
# The bash completion against the built command: commands, options from its
# help, the values of an option, design files by extension and folders.
# Usage: CompletionTest.sh DRAW3D COMPLETION_SCRIPT
set -u
command=$1
script=$2
scratch=$(mktemp -d)
bin=$(mktemp -d)
trap 'rm -rf "$scratch" "$bin"' EXIT
mkdir "$scratch/designs"
ln -s "$command" "$bin/draw3d"
touch "$scratch/star.dst" "$scratch/moon.PES" "$scratch/notes.doc" "$scratch/square.txt"
cd "$scratch" || exit 1
PATH="$bin:$PATH"
# shellcheck source=/dev/null
source "$script"

failures=0
# complete WORDS... : the completions of the last word.
complete_words()
{
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _draw3d
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect()
{
    local expected=$1
    shift
    local actual
    actual=$(complete_words "$@")
    if [[ $actual != "$expected" ]]; then
        echo "completing '$*': expected '$expected', got '$actual'"
        failures=$((failures + 1))
    fi
}

expect "render " draw3d re
expect "--help " draw3d --he
expect "--shadow --shadow-blur --shadow-offset --shadow-opacity " draw3d render --sha
expect "-o " draw3d render -o
expect "--jobs --json --jumps-as-sequins --jumps-per-trim " draw3d render --j
expect "build cdc " draw3d render --entry ''
expect "default " draw3d demo --compression d
expect "auto " draw3d render --margin ''
expect "twill " draw3d render --fabric t
expect "star.dst " draw3d render --colours st
expect "" draw3d render --size ''
expect "dsb dst dsz " draw3d info --format ds
expect "designs/ moon.PES square.txt star.dst " draw3d render ''
expect "notes.doc " draw3d render --palette no
# Each command's own options: none of drawing after info, thumbnail's own size.
expect "" draw3d info --backg
expect "--background " draw3d render --backg
expect "--format " draw3d info --form
expect "" draw3d info --time
expect "--background " draw3d animate --backg
expect "" draw3d render --frame
expect "--frames " draw3d animate --frame
expect "--jumps-as-sequins --jumps-per-trim " draw3d info --jum
# convert's output is a new file of any name, not a design to read.
expect "notes.doc " draw3d convert star.dst no
expect "" draw3d convert no
exit $((failures > 0))
