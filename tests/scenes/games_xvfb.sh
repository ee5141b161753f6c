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
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, no X display can start"; exit 77; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing (scripts/setup installs it)"; exit 1; }

# Xvfb picks a free display itself and writes its number: no race with other
# tests starting their own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "SKIP: Xvfb could not start: $(cat "$work/xvfb.log")"; exit 77; }
display=:$(head -1 "$work/display")
DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 ||
  { echo "SKIP: no X display on $display: $(cat "$work/xvfb.log")"; exit 77; }
export DISPLAY=$display SDL_AUDIODRIVER=dummy
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

fail() {
  echo "FAIL: $1"
  cat "$work/game.log"
  exit 1
}
wait_log() {  # pattern
  for _ in $(seq 400); do grep -q -- "$1" "$work/game.log" && return 0; sleep 0.05; done
  return 1
}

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

# Line-buffered so the log can be read while the game runs.
stdbuf -oL -eL "$quillon" >"$work/game.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillon( |$)' | head -1)
[ -n "$wid" ] || fail "the window did not appear"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH HEIGHT
read -r k ox oy < <(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
  a = w / 1920; b = h / 1080; k = (a < b) ? a : b
  print k, (w - 1920 * k) / 2, (h - 1080 * k) / 2 }')
at() {
  xdotool mousemove --window "$wid" \
    "$(awk -v v="$1" -v k="$k" -v o="$ox" 'BEGIN { printf "%d", o + v * k }')" \
    "$(awk -v v="$2" -v k="$k" -v o="$oy" 'BEGIN { printf "%d", o + v * k }')"
}
click() {  # x y
  at "$1" "$2"; sleep 0.1
  xdotool click 1
}
escape() {
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
}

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
for _ in $(seq 100); do [ "$(grep -c 'game viewer: step 1 of 8' "$work/game.log")" -ge 2 ] && break; sleep 0.05; done
[ "$(grep -c 'game viewer: step 1 of 8' "$work/game.log")" -ge 2 ] || fail "the step back did nothing"
click 813 878  # the end
wait_log 'game viewer: step 8 of 8' || fail "the end did nothing"
if command -v import >/dev/null; then
  import -window root "$work/screen.png" 2>/dev/null && echo "screenshot: $(identify "$work/screen.png" 2>/dev/null)"
  [ -n "${QUILLON_XVFB_SCREENSHOT:-}" ] && cp "$work/screen.png" "$QUILLON_XVFB_SCREENSHOT"
fi
escape
for _ in $(seq 100); do [ "$(grep -c 'scene flow: "Games" first frame' "$work/game.log")" -ge 2 ] && break; sleep 0.05; done
[ "$(grep -c 'scene flow: "Games" first frame' "$work/game.log")" -ge 2 ] || fail "Escape did not go back to the list"
sleep 0.4
click 188 96  # Back
for _ in $(seq 100); do [ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 2 ] && break; sleep 0.05; done
[ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 2 ] || fail "Back did not go to the menu"
cmp -s "$work/saved.txt" "$work/data/games/game-00000001.txt" || fail "the saved game was changed"

kill -TERM $game
wait $game
status=$?
game=
[ $status -eq 0 ] || fail "the game ended with status $status"
grep -E 'scene flow:|games: |game viewer: ' "$work/game.log"
echo "PASS"
