#!/usr/bin/env bash
# A newcomer's first local game in a real window on a private Xvfb display,
# driven by xdotool: from the home menu to the set-up, the profiles page and
# a new profile typed there, then a game of that person (white) against
# "Glutton(AI)" (black) on "SWEETCANDY", with pawns other than the theme's
# first two, black moving first. The game must start with those choices: the
# log lines of the set-up and of the game, and a screenshot of the board with
# the chosen pawns and the names.
# QUILLON_XVFB_SHOTS (a folder) keeps the screenshots for a person to look at.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
trap 'keep_shots "$work/game.log"; end_own $game $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=
name=Rova

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool import
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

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

wait_log 'scene flow: "Menu" first frame drawn' || fail "the start did not reach the menu"
sleep 0.4
# Play on this device: the first button of the menu's column.
click 1420 198
wait_log 'choix Main in' || fail "the set-up did not open"
sleep 0.3

# The profiles page: a new profile, typed with the keyboard.
click 1644 88
click 1080 352
xdotool type --delay 60 "$name"
sleep 0.2
click 1604 344
until_true "$wait_bound" grep -q "$name" "$work/config/settings.json" 2>/dev/null ||
  fail "the profile was not stored"
shot profiles
click 216 88  # Back to the set-up

# The theme first: the pawn lists show its pawns.
click 686 836
click 1500 470
wait_log 'BOARD SELECTED : SWEETCANDY' || fail "the theme was not chosen"

# A list entry's centre, from the order in which the list logs its entries.
entry_y() {  # name opening
  local i
  i=$(grep 'MY NAME : ' "$log" | tail -n +"$2" | awk -F 'MY NAME : ' -v n="$1" '$2 == n { print NR - 1; exit }')
  [ -n "$i" ] || return 1
  echo $((290 + 108 * i))
}
names_seen() { grep -c 'MY NAME : ' "$log"; }
lists_seen() { grep -c 'MY NAME : Mixed(AI)' "$log"; }  # the list's last entry

# White: the new profile.
before=$(names_seen)
lists=$(lists_seen)
click 618 336
wait_log 'MY NAME : Mixed(AI)' $((lists + 1)) || fail "the player list did not open"
y=$(entry_y "$name" $((before + 1))) || fail "no entry $name in the list"
click 960 "$y"
# Black: the computer character.
before=$(names_seen)
lists=$(lists_seen)
click 1526 336
wait_log 'MY NAME : Mixed(AI)' $((lists + 1)) || fail "the player list did not open for black"
y=$(entry_y 'Glutton(AI)' $((before + 1))) || fail "no entry Glutton(AI) in the list"
[ "$y" -lt 800 ] || fail "Glutton(AI) is below the list's window"
click 960 "$y"
grep -q '"nameJ2"' "$work/config/settings.json" || fail "no name stored for black"

# Pawns: the third for white, the fifth for black (the defaults are the first two).
click 234 536
click 1200 440
pawn1=$(grep 'PION1 : ' "$log" | tail -1 | sed 's/.*PION1 : //')
click 960 850
click 1142 536
click 960 680
pawn2=$(grep 'PION2 : ' "$log" | tail -1 | sed 's/.*PION2 : //')
click 960 850
[ -n "$pawn1" ] && [ -n "$pawn2" ] || fail "the pawns were not chosen"

# Black moves first.
click 1526 544
shot setup
click 960 984
wait_log 'game scene: turn to black' || fail "the game did not start with black"
! grep -q 'game scene: turn to white' <(sed -n '/game scene: turn to black/q;p' "$log") ||
  fail "white had the first turn"
wait_log 'game scene: black moved' || fail "Glutton(AI) did not play black's first move"
sleep 1
shot game

settings=$work/config/settings.json
stored() { grep -A1 "\"$1\"" "$settings" | tail -1 | sed 's/.*: *"\{0,1\}\([^",]*\)"\{0,1\},\{0,1\}$/\1/'; }
echo "stored: nameJWhite=$(stored nameJWhite) nameJBlack=$(stored nameJBlack) miniName=$(stored miniName)" \
  "PawnJoueur1=$(stored PawnJoueur1) PawnJoueur2=$(stored PawnJoueur2) playerMain=$(stored playerMain)"
grep -F "$name" "$settings" >/dev/null || fail "the white name is not stored"
[ "$(stored nameJBlack)" = 'Glutton(AI)' ] || fail "black is not Glutton(AI)"
[ "$(stored miniName)" = SWEETCANDY ] || fail "the theme is not SWEETCANDY"
[ "$(stored PawnJoueur1)" = "$pawn1" ] && [ "$(stored PawnJoueur2)" = "$pawn2" ] || fail "the pawns are not stored"
[ "$(stored playerMain)" = 2 ] || fail "black is not the first player"
grep -E 'BOARD SELECTED|PION[12] : |choix Main|game scene:|My turn' "$log"
echo "PASS"
