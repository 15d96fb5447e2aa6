#!/usr/bin/env bash
# make-completion.sh PROGRAM OUTPUT: writes a bash completion for PROGRAM from what its --help
# lists, so that the completion never offers an option the program has dropped or misses one it
# has gained. Reads option lines of the form
#   "  -i, --iterations=N    text"   or   "      --json=FILE       text"
# An option whose value is FILE completes file names (and "-"); one whose text starts with a
# list of words followed by "or" ("pi, fib, both, or ...", "performance or efficiency:")
# completes those words.
set -euo pipefail

program=$1
output=$2
name=$(basename "$program")
function=_$(printf '%s' "$name" | tr -c 'A-Za-z0-9_' '_')

help=$("$program" --help)

# One record per option: short|long|value|words
records=$(printf '%s\n' "$help" | awk '
  /^  +-/ {
    line = $0
    sub(/^ +/, "", line)
    short = ""; long = ""; value = ""; words = ""
    if (match(line, /^-[A-Za-z0-9], /)) {
      short = substr(line, 1, 2)
      line = substr(line, RLENGTH + 1)
    } else if (match(line, /^-[A-Za-z0-9]( |$)/)) {
      short = substr(line, 1, 2)
      line = substr(line, 3)
    }
    if (match(line, /^--[A-Za-z0-9-]+/)) {
      long = substr(line, 1, RLENGTH)
      line = substr(line, RLENGTH + 1)
      if (match(line, /^=[A-Z]+/)) {
        value = substr(line, 2, RLENGTH - 1)
        line = substr(line, RLENGTH + 1)
      } else if (match(line, /^\[=[A-Z]+\]/)) {
        value = substr(line, 3, RLENGTH - 3)
        line = substr(line, RLENGTH + 1)
      }
    }
    if (short == "" && long == "") next
    sub(/^ +/, "", line)
    if (match(line, /^[a-z0-9]+ or [a-z0-9]+:/)) {
      words = substr(line, 1, RLENGTH - 1)
      sub(/ or /, " ", words)
    } else if (match(line, /^[a-z0-9]+(, [a-z0-9]+)+,? or /)) {
      words = substr(line, 1, RLENGTH)
      sub(/,? or $/, "", words)
      gsub(/,/, "", words)
    }
    print short "|" long "|" value "|" words
  }')

if [ -z "$records" ]; then
  echo "make-completion.sh: $program --help lists no options" >&2
  exit 1
fi

all_options=()
file_options=()
value_options=()
word_cases=""
while IFS='|' read -r short long value words; do
  [ -n "$long" ] && all_options+=("$long${value:+=}")
  [ -n "$short" ] && all_options+=("$short")
  [ -z "$value" ] && continue
  names=$(printf '%s\n' "$short" "$long" | sed '/^$/d' | paste -sd '|' -)
  if [ "$value" = FILE ]; then
    file_options+=("$names")
  elif [ -n "$words" ]; then
    word_cases+="    $names)
      COMPREPLY=(\$(compgen -W '$words' -- \"\$cur\"))
      return
      ;;
"
  else
    value_options+=("$names")
  fi
done <<<"$records"

join() {
  local IFS='|'
  printf '%s' "$*"
}

{
  echo "# bash completion for $name, generated from its --help: do not edit."
  echo "$function() {"
  echo '  local cur prev words cword split'
  echo '  _init_completion -s || return'
  echo '  case $prev in'
  if [ "${#file_options[@]}" -gt 0 ]; then
    echo "    $(join "${file_options[@]}"))"
    echo '      _filedir'
    echo '      [[ -z $cur || $cur == - ]] && COMPREPLY+=(-)'
    echo '      return'
    echo '      ;;'
  fi
  printf '%s' "$word_cases"
  if [ "${#value_options[@]}" -gt 0 ]; then
    echo "    $(join "${value_options[@]}"))"
    echo '      return'
    echo '      ;;'
  fi
  echo '  esac'
  echo '  $split && return'
  echo '  if [[ $cur == -* ]]; then'
  echo "    COMPREPLY=(\$(compgen -W '${all_options[*]}' -- \"\$cur\"))"
  echo '    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace'
  echo '  fi'
  echo "} &&"
  echo "  complete -F $function $name"
} >"$output"
