#!/usr/bin/env bash
# Runs `quillon --scene gallery` in a real window on a private Xvfb display
# and drives it with xdotool: clicks the "Play" button, drags the volume
# slider, types into the name field (caret keys, Shift selection, copy and
# paste through the X clipboard, which xclip reads and fills), chooses a
# region of the long drop-down list with the keys and scrolls the player list
# with the keys. Checks the game's log for each; a screenshot taken with
# ImageMagick's import shows the field with a selection.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
trap 'end_own $game $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool xclip xmodmap
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

start_game --scene gallery
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
wait_log "Display:" || fail "no frame drawn"
fit_window "$wid"

key() { xdotool key --window "$wid" --delay 40 "$@"; sleep 0.1; }

# "Play": card 1 at (96, 160), button at (48, 120) in it, 448 x 112.
at 368 336; sleep 0.1
xdotool click 1
wait_log 'gallery: button "Play" clicked (1)' || fail "no click seen"

# Volume slider: card 2 at x 688; the handle starts at the middle (x 960, y 368).
at 960 368; sleep 0.1
xdotool mousedown 1
for x in 990 1020 1050 1080 1110 1130; do at $x 368; sleep 0.05; done
xdotool mouseup 1
wait_log 'gallery: volume 0\.[6-9]' || fail "no slider change seen"

# The region list (card 3 at x 1280, dropdown at (48, 412)) is too long for
# the screen: it opens upwards on Analamanga, the third region; two Downs and
# Enter choose the fifth.
at 1552 620; sleep 0.1
xdotool click 1
sleep 0.3
key Down Down Return
wait_log 'gallery: region Androy' || fail "the keys did not choose in the open list"
# Escape closes an open list without choosing.
at 1552 620; sleep 0.1
xdotool click 1
sleep 0.3
key Up Escape

# The player list (card 3, (48, 112), 448 x 240): a press gives it the keys.
at 1552 300; sleep 0.1
xdotool click 1
key End
wait_log 'gallery: list at the bottom' || fail "End did not scroll the list"
# Seen after the Escape, which came first.
grep -q 'gallery: region Anosy' "$work/game.log" && fail "Escape chose an option"
key Home
wait_log 'gallery: list at the top' || fail "Home did not scroll the list back"

# The name field: card 2, (48, 496), 448 x 96; its text starts 32 units in.
at 960 704; sleep 0.1
xdotool click 1
sleep 0.2
# A spare key types ô: xdotool would otherwise remap a key for it and map it
# back, and a game busy drawing may read the key after it was mapped back.
spare=$(xmodmap -pke | awk 'NF == 3 && $1 == "keycode" { print $2; exit }')
[ -n "$spare" ] || fail "no spare key code for ô"
xmodmap -e "keycode $spare = ocircumflex Ocircumflex"
xdotool type --window "$wid" --delay 60 'Rakôto'
sleep 0.2
key shift+Home ctrl+c                       # select what was typed, copy it
copied() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = Rakôto ]; }
until_true "$wait_bound" copied ||
  fail "the selection did not reach the system clipboard ($(xclip -o -selection clipboard 2>&1))"
key End space ctrl+v                        # "Rakôto Rakôto"
printf 'Be' | xclip -selection clipboard    # what another program copied
sleep 0.2
key ctrl+Left shift+ctrl+Right ctrl+v       # the second word replaced: "Rakôto Be"
key Home shift+Right shift+Right            # "Ra" selected, shown in the screenshot
sleep 0.3
screenshot_root
xdotool type --window "$wid" --delay 60 'Z'  # typing replaces the selection
key Return
wait_log 'gallery: name "Zkôto Be"' || fail "the edited name was not \"Zkôto Be\""

grep 'gallery:' "$work/game.log"
echo "PASS"
