#!/usr/bin/env bash
# A game against "Master(AI)" set up in a real window on a private Xvfb
# display, driven by xdotool: from the home menu to the set-up, the master
# picked for black from the player list (its last entry, scrolled to), its
# strength "Strong" picked on the toggles that then show on black's card,
# the game started, one white move dragged, and the master's answer. Checked
# in the game's log and the stored settings; screenshots of the set-up with
# the toggles and of the board after the master's move.
# QUILLON_XVFB_SHOTS (a folder) keeps the screenshots for a person to look at.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
trap 'keep_shots "$work/game.log"; end_own $game $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool import compare
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data
settings=$work/config/settings.json

start_game
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
fit_window "$wid"
# A click, then the time a dialog's or a page's opening motion takes.
click() {  # x y
  at "$1" "$2"
  sleep 0.1
  xdotool click 1
  sleep 0.5
}
# Screenshots until two in a row are the same: a list that scrolls comes to rest.
at_rest() {  # name
  shot "$1-a"
  sleep 0.1
  shot "$1"
  [ "$(compare -metric AE "$work/$1-a.png" "$work/$1.png" null: 2>&1)" = 0 ]
}
settled() {  # name
  until_true "$wait_bound" at_rest "$1" || fail "the window did not come to rest ($1)"
  rm -f "$work/$1-a.png"
}
stored() { grep -A1 "\"$1\"" "$settings" | tail -1 | sed 's/.*: *"\{0,1\}\([^",]*\)"\{0,1\},\{0,1\}$/\1/'; }

wait_log 'scene flow: "Menu" first frame drawn' || fail "the start did not reach the menu"
sleep 0.4
# Play on this device: the first button of the menu's column.
click 1420 198
wait_log 'choix Main in' || fail "the set-up did not open"
sleep 0.3

# Black's name: the list's last entry is the master, below the list's
# window; the wheel brings the list's end into view.
click 1526 336
wait_log 'MY NAME : Master(AI)' || fail "the player list did not open for black"
at 960 520
sleep 0.1
xdotool click --repeat 12 --delay 40 5
settled list
# Scrolled to its end, the last entry stands at the bottom of the list's
# window (230 to 810).
click 960 750
stored_is() { [ "$(stored "$1")" = "$2" ]; }
until_true "$wait_bound" stored_is nameJ2 'Master(AI)' || fail "black is not Master(AI) but \"$(stored nameJ2)\""

# The strength toggles under black's name: the third is "Strong".
click 1694 456
wait_log 'Master(AI) strength: strong' || fail "the strength was not chosen"
until_true "$wait_bound" stored_is masterStrength strong || fail "masterStrength stored is \"$(stored masterStrength)\""
shot setup

click 960 984
wait_log 'Master(AI) wakes for black, strong' || fail "the master did not wake for black at its strength"
expect_log 'game scene: turn to white'
shot_first_frame opening

# White: the middle pawn north, taking (4, 1) and (4, 0); the turn handed on.
drag 4 3 0 -1
expect_log 'game scene: white moved 4,3 -> 4,2; board bbbb.bbbb/bbbb.bbbb/wbwbwwbwb/wwww.wwww/wwwwwwwww'
# The turn ends by itself when no capture follows; white's control ends it
# otherwise (it does nothing once the turn has gone).
grep -qF 'game scene: turn to black' "$log" || touch_at "$(ref_x 142)" "$(ref_y 700)"
expect_log 'game scene: turn to black'
expect_log 'game scene: black moved'
expect_log 'game scene: turn to white' 2
shot answered
grep -E 'Master\(AI\)|game scene:' "$log"
echo "PASS"
