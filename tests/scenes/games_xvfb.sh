#!/usr/bin/env bash
# Starts `quillon` with one saved game in a real window on a private Xvfb
# display and goes with xdotool from the home menu to the "Games" screen,
# opens the game, steps forward twice and back once, goes to the end, then
# back to the list with Escape and to the menu with its Back button. Reads
# the game's log for each step. Exits 77 (skipped) only when Xvfb cannot
# start here.
set -u
quillon=$1
work=$(mktemp -d)
trap 'end_own $game $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

mkdir -p "$work/data/games"
cat >"$work/data/games/game-00000001.txt" <<'GAME'
Quillon game 1
White: "Ravo"
Black: "Glutton(AI)"
Theme: "MICROCOSMOS"
Date: 2024-05-01T12:34:56Z
First: white
Vela: none
Result: black gives up

1. f3-e3W h4-g3A-f3W-f2A
2. e3-f3W f4-e3A-d3A-d2A
black gives up
GAME
cp "$work/data/games/game-00000001.txt" "$work/saved.txt"

start_game
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
fit_window "$wid"

wait_log 'scene flow: "Menu" first frame drawn' || fail "the menu did not open"
sleep 0.4
# Games: the sixth button of the menu's column.
click 1420 858
wait_log 'scene flow: "Games" first frame drawn' || fail "Games did not open"
wait_log 'games: 1 saved games' || fail "the saved game was not listed"
sleep 0.4
click 960 260  # the first row
wait_log 'scene flow: "GameViewer" first frame drawn' || fail "the viewer did not open"
wait_log 'game viewer: game-00000001.txt, 8 steps, theme MICROCOSMOS' || fail "not the saved game"
sleep 0.4
click 590 878  # one step forward
wait_log 'game viewer: step 1 of 8' || fail "the first step forward did nothing"
click 590 878
wait_log 'game viewer: step 2 of 8' || fail "the second step forward did nothing"
click 367 878  # one step back
wait_log 'game viewer: step 1 of 8' 2 || fail "the step back did nothing"
click 813 878  # the end
wait_log 'game viewer: step 8 of 8' || fail "the end did nothing"
screenshot_root
escape
wait_log 'scene flow: "Games" first frame' 2 || fail "Escape did not go back to the list"
sleep 0.4
click 188 96  # Back
wait_log 'scene flow: "Menu" first frame' 2 || fail "Back did not go to the menu"
cmp -s "$work/saved.txt" "$work/data/games/game-00000001.txt" || fail "the saved game was changed"

end_own -TERM $game
wait $game
status=$?
game=
[ $status -eq 0 ] || fail "the game ended with status $status"
grep -E 'scene flow:|games: |game viewer: ' "$work/game.log"
echo "PASS"
