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
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, no X display can start"; exit 77; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing (scripts/setup installs it)"; exit 1; }
command -v xclip >/dev/null || { echo "FAIL: xclip is missing (scripts/setup installs it)"; exit 1; }
command -v xmodmap >/dev/null || { echo "FAIL: xmodmap is missing (scripts/setup installs it)"; exit 1; }

# Xvfb picks a free display itself and writes its number: no race with other
# tests starting their own at the same moment.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.05
done
display=:$(head -1 "$work/display" 2>/dev/null)
if [ "$display" = ":" ] || ! kill -0 $xvfb 2>/dev/null || ! DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; then
  echo "SKIP: Xvfb could not start: $(cat "$work/xvfb.log")"
  exit 77
fi
export DISPLAY=$display SDL_AUDIODRIVER=dummy
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

# Line-buffered so the log can be read while the game runs.
stdbuf -oL -eL "$quillon" --scene gallery >"$work/game.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillon( |$)' | head -1)
if [ -z "$wid" ]; then
  echo "FAIL: the window did not appear"; cat "$work/game.log"; exit 1
fi
# Wait until frames are being drawn.
for _ in $(seq 200); do grep -q "Display:" "$work/game.log" && break; sleep 0.05; done

eval "$(xdotool getwindowgeometry --shell "$wid")"   # WIDTH HEIGHT
scale() { awk -v v="$1" -v s="$2" 'BEGIN { printf "%d", v * s }'; }
# The gallery is laid out on 1920 x 1080 reference units, scaled to fit.
k=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { a = w / 1920; b = h / 1080; print (a < b) ? a : b }')
at() { xdotool mousemove --window "$wid" "$(scale "$1" "$k")" "$(scale "$2" "$k")"; }

wait_log() {  # pattern
  for _ in $(seq 300); do grep -q "$1" "$work/game.log" && return 0; sleep 0.05; done
  return 1
}

fail() { echo "FAIL: $1"; cat "$work/game.log"; exit 1; }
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
for _ in $(seq 50); do [ "$(xclip -o -selection clipboard 2>/dev/null)" = Rakôto ] && break; sleep 0.1; done
[ "$(xclip -o -selection clipboard 2>/dev/null)" = Rakôto ] ||
  fail "the selection did not reach the system clipboard ($(xclip -o -selection clipboard 2>&1))"
key End space ctrl+v                        # "Rakôto Rakôto"
printf 'Be' | xclip -selection clipboard    # what another program copied
sleep 0.2
key ctrl+Left shift+ctrl+Right ctrl+v       # the second word replaced: "Rakôto Be"
key Home shift+Right shift+Right            # "Ra" selected, shown in the screenshot
sleep 0.3
if command -v import >/dev/null; then
  import -window root "$work/screen.png" 2>/dev/null && echo "screenshot: $(identify "$work/screen.png" 2>/dev/null)"
  [ -n "${QUILLON_XVFB_SCREENSHOT:-}" ] && cp "$work/screen.png" "$QUILLON_XVFB_SCREENSHOT"
fi
xdotool type --window "$wid" --delay 60 'Z'  # typing replaces the selection
key Return
wait_log 'gallery: name "Zkôto Be"' || fail "the edited name was not \"Zkôto Be\""

grep 'gallery:' "$work/game.log"
echo "PASS"
