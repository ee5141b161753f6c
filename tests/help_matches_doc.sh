#!/bin/sh
# The options a program's --help prints and the options of the first
# "| Option |" table of its document are the same set: an option added to one
# and not the other fails here, with the names on each side.
#   help_matches_doc.sh PROGRAM DOC.md
set -u
program=$1 doc=$2

help=$("$program" --help) || { echo "FAIL: $program --help exited with $?"; exit 1; }
# Lines of the help that begin with an option ("  --port N  ..."), and its
# short form when one follows ("  --help, -h  ...").
from_help=$(printf '%s\n' "$help" |
  sed -n 's/^  \(--*[a-z][a-z-]*\)\(, \(-[a-z]\)\)\{0,1\}\( .*\)\{0,1\}$/\1 \3/p' |
  tr ' ' '\n' | grep . | sort -u)
# The first cell of every row of the document's first option table.
from_doc=$(awk '
  /^\| *Option *\|/ { inside = 1; next }
  inside && /^\|/ { split($0, cell, "|"); print cell[2]; next }
  inside { exit }
' "$doc" | grep -o -- '--*[a-z][a-z-]*' | sort -u)

[ -n "$from_help" ] || { echo "FAIL: no option found in the output of $program --help"; exit 1; }
[ -n "$from_doc" ] || { echo "FAIL: no option table found in $doc"; exit 1; }

status=0
only_help=$(printf '%s\n' "$from_help" | grep -vxF -- "$from_doc")
only_doc=$(printf '%s\n' "$from_doc" | grep -vxF -- "$from_help")
if [ -n "$only_help" ]; then
  echo "FAIL: printed by $program --help, missing from the table of $doc:" $only_help
  status=1
fi
if [ -n "$only_doc" ]; then
  echo "FAIL: in the table of $doc, not printed by $program --help:" $only_doc
  status=1
fi
[ $status -eq 0 ] && echo "ok: $(printf '%s\n' "$from_help" | wc -l) options, the same in --help and $doc"
exit $status
