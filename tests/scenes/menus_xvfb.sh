#!/usr/bin/env bash
# Starts `quillon` with no options in a real window on a private Xvfb display
# and goes through the menus with xdotool as a newcomer would: the splash,
# the home menu, Options (a language, a volume), back with Escape, the rules
# and their slides, and the quit question answered yes. The game must end on
# its own with status 0. Reads the game's log for each step, and prints the
# time from the start to the home menu's first frame.
# Exits 77 (skipped) only when Xvfb cannot start here.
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

start_game
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
fit_window "$wid"

wait_log 'scene flow: "start" first frame drawn' || fail "the start scene was not drawn"
wait_log 'scene flow: "main" first frame drawn' || fail "the splash was not drawn"
wait_log 'scene flow: "Menu" first frame drawn' || fail "the splash did not open the menu"
sleep 0.4  # the home page's opening motion

# Options: the third button of the menu's column.
click 1420 470
wait_log 'scene flow: "Options" first frame drawn' || fail "Options did not open"
sleep 0.4
# The language drop-down, then its second option.
click 1190 602
sleep 0.3
click 1190 806
wait_log '^\[info\] En$' || fail "the language was not changed"
# The music slider's handle, dragged to the right.
at 1110 314; sleep 0.1
xdotool mousedown 1
for x in 1140 1180 1220 1260 1290; do at $x 314; sleep 0.05; done
xdotool mouseup 1
volume_stored() { grep -A1 '"MusicVolume"' "$work/config/settings.json" 2>/dev/null | grep -Eq '"float": 0\.[6-9]'; }
until_true "$wait_bound" volume_stored ||
  fail "the music volume was not stored: $(cat "$work/config/settings.json")"
escape
wait_log 'menu: "Options" pressed' || fail "no click on Options seen"
wait_log 'scene flow: "Menu" first frame' 2 || fail "Escape did not go back"
sleep 0.4

# Rules: the fifth button; Next twice, then the capture section.
click 1420 734
wait_log 'scene flow: "Rules" first frame drawn' || fail "Rules did not open"
sleep 0.4
click 1540 992
wait_log 'rules: slide 2' || fail "Next did nothing"
click 1540 992
wait_log 'rules: slide 3' || fail "the second Next did nothing"
click 1183 216
wait_log 'rules: slide 5' || fail "the capture section did not open"
screenshot_root
# Escape retraces the slides, then leaves the rules.
for _ in 1 2 3 4; do escape; sleep 0.2; done
wait_log 'scene flow: "Menu" first frame' 3 || fail "Escape did not leave the rules"
sleep 0.4

# The quit question, from the back key, answered yes.
escape
sleep 0.4
click 790 674
wait_log 'menu: answer 1' || fail "the quit question was not answered yes"
game_ended() { ! kill -0 $game 2>/dev/null; }
until_true "$wait_bound" game_ended || fail "the game did not end after the yes"
wait $game
status=$?
game=
[ $status -eq 0 ] || fail "the game ended with status $status"

grep -E 'scene flow:|menu: |rules: |LANGUE : English|Quitting' "$work/game.log"
echo "PASS"
