#!/usr/bin/env bash
# scripts/include-graph --check on small trees: each case makes a tree of two
# layers (low, high), runs the check and compares its exit code and a line of
# its output with what the case expects.
set -uo pipefail
python=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tree NAME CMAKE_ORDER then "FILE:INCLUDED ..." pairs (INCLUDED may be empty).
tree() {
    local dir=$work/$1 order=$2
    shift 2
    mkdir -p "$dir/docs" "$dir/low" "$dir/high/deep"
    cat >"$dir/docs/architecture.md" <<'MD'
| Folder | Library | Role |
|---|---|---|
| `low` | `low` | the lower one |
| `high` | `high` | the higher one |

Not part of the table.
MD
    printf 'set(QUILLON_FOLDERS\n  %s)\n' "$order" >"$dir/CMakeLists.txt"
    local pair file inc
    for pair in "$@"; do
        file=${pair%%:*}
        inc=${pair#*:}
        mkdir -p "$(dirname "$dir/$file")"
        touch "$dir/$file"
        [ -n "$inc" ] && printf '#include "%s"\n' "$inc" >>"$dir/$file"
    done
    echo "$dir"
}

# check NAME EXPECTED_EXIT EXPECTED_LINE DIR
check() {
    local out rc
    out=$("$python" "$script" --root "$4" --check 2>&1)
    rc=$?
    if [ "$rc" != "$2" ] || ! grep -qF -- "$3" <<<"$out"; then
        echo "FAIL $1: exit $rc (want $2), want a line with: $3"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}

check "downward includes pass" 0 "includes up the layers: none" \
    "$(tree down "low high" high/B.cpp:low/A.h high/B.cpp:B.h high/B.h: low/A.h:)"
check "a subfolder belongs to its folder" 0 "circles between folders: none" \
    "$(tree deep "low high" high/deep/C.h:low/A.h low/A.h:)"
check "an upward include fails" 1 "up low/A.cpp -> high/B.h" \
    "$(tree up "low high" low/A.cpp:high/B.h high/B.h:)"
check "a circle between folders fails" 1 "circle high <-> low" \
    "$(tree circle "low high" low/A.cpp:high/B.h high/B.cpp:low/A.h high/B.h: low/A.h:)"
check "an include relative to the file counts" 1 "up low/A.cpp -> high/B.h" \
    "$(tree relative "low high" low/A.cpp:../high/B.h high/B.h:)"
check "units of one folder including each other are reported, not failed" 0 \
    "low/A <-> low/B" "$(tree units "low high" low/A.cpp:low/B.h low/B.cpp:low/A.h low/A.h: low/B.h:)"
check "the table and QUILLON_FOLDERS in another order fail" 1 "QUILLON_FOLDERS disagree" \
    "$(tree order "high low" high/B.cpp:low/A.h low/A.h:)"

# The connection units of online/ sit just above rules/match for what they
# include, but they are still online's to every folder under online.
conn() {
    local dir=$work/$1
    shift
    mkdir -p "$dir/docs" "$dir/rules/board" "$dir/rules/match" "$dir/online"
    cat >"$dir/docs/architecture.md" <<'MD'
| Folder | Library | Role |
|---|---|---|
| `rules/board` | `rules_board` | the board |
| `rules/match` | `rules_match` | the match |
| `rules` | `rules` | the controllers |
| `online` | `online` | online play |
MD
    printf 'set(QUILLON_FOLDERS\n  rules/board rules/match rules online)\n' >"$dir/CMakeLists.txt"
    local pair file inc
    for pair in "$@"; do
        file=${pair%%:*}
        inc=${pair#*:}
        mkdir -p "$(dirname "$dir/$file")"
        touch "$dir/$file"
        [ -n "$inc" ] && printf '#include "%s"\n' "$inc" >>"$dir/$file"
    done
    echo "$dir"
}
check "online builds on its connection, the connection on rules/board" 0 \
    "includes up the layers: none" \
    "$(conn connok online/Lobby.cpp:online/SmartFoxManager.h online/SmartFoxManager.cpp:rules/board/Board.h \
        online/SmartFoxManager.h: rules/board/Board.h:)"
check "the connection reaching up to rules fails" 1 \
    "up online/SmartFoxManager.cpp -> rules/TakeBack.h" \
    "$(conn connup online/SmartFoxManager.cpp:rules/TakeBack.h rules/TakeBack.h:)"
check "the connection's layer without the folder it sits on fails" 1 \
    "the layer online (connection) sits above rules/match" \
    "$(d=$(conn nomatch online/A.cpp:) && sed -i '/rules_match/d' "$d/docs/architecture.md" &&
        sed -i 's| rules/match||' "$d/CMakeLists.txt" && echo "$d")"
check "a folder under online including the connection fails" 1 \
    "up rules/GameController.cpp -> online/SmartFoxManager.h" \
    "$(conn connin rules/GameController.cpp:online/SmartFoxManager.h online/SmartFoxManager.h:)"

[ "$failures" = 0 ]
