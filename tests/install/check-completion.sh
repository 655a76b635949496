#!/usr/bin/env bash
# The bash completion of cellwright-cli offers exactly the options --help
# lists, and the fixed values of those that take them.
# Arguments: the built cellwright-cli, the completion file.
set -euo pipefail
cli=$1
completion=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=/dev/null
source "$completion"

# What completing the words given offers, sorted, one line.
offered() {
  COMP_WORDS=(cellwright-cli "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMPREPLY=()
  _cellwright_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

help_options=$("$cli" --help | grep -oE '(^|[^[:alnum:]-])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u | tr '\n' ' ')
[[ "$(offered --)" == "$help_options" ]] || fail "options offered: $(offered --); --help lists: $help_options"
[[ "$(offered --trim e)" == "each " ]] || fail "--trim e offers $(offered --trim e)"
[[ "$(offered --data-format '')" == "array godot hash libgdx phaser-multi sparrow " ]] || fail "--data-format offers $(offered --data-format '')"
[[ "$(offered --format j)" == "jpeg " ]] || fail "--format j offers $(offered --format j)"
[[ "$(offered --digits '')" == "2 3 4 5 6 " ]] || fail "--digits offers $(offered --digits '')"
echo "the completion offers what --help lists"
