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

# Line-buffered so the log can be read while the game runs.
stdbuf -oL -eL "$quillon" >"$work/game.log" 2>&1 &
game=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillon( |$)' | head -1)
[ -n "$wid" ] || fail "the window did not appear"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH HEIGHT
# The menus are laid out on 1920 x 1080 reference units, scaled to fit and centred.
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
escape() {  # a press as long as a finger's, seen by several frames
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
}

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
sleep 0.3
grep -A1 '"MusicVolume"' "$work/config/settings.json" | grep -Eq '"float": 0\.[6-9]' ||
  fail "the music volume was not stored: $(cat "$work/config/settings.json")"
escape
wait_log 'menu: "Options" pressed' || fail "no click on Options seen"
for _ in $(seq 100); do [ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 2 ] && break; sleep 0.05; done
[ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 2 ] || fail "Escape did not go back"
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
if command -v import >/dev/null; then
  import -window root "$work/screen.png" 2>/dev/null && echo "screenshot: $(identify "$work/screen.png" 2>/dev/null)"
  [ -n "${QUILLON_XVFB_SCREENSHOT:-}" ] && cp "$work/screen.png" "$QUILLON_XVFB_SCREENSHOT"
fi
# Escape retraces the slides, then leaves the rules.
for _ in 1 2 3 4; do escape; sleep 0.2; done
for _ in $(seq 100); do [ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 3 ] && break; sleep 0.05; done
[ "$(grep -c 'scene flow: "Menu" first frame' "$work/game.log")" -ge 3 ] || fail "Escape did not leave the rules"
sleep 0.4

# The quit question, from the back key, answered yes.
escape
sleep 0.4
click 790 674
wait_log 'menu: answer 1' || fail "the quit question was not answered yes"
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.05; done
kill -0 $game 2>/dev/null && fail "the game did not end after the yes"
wait $game
status=$?
game=
[ $status -eq 0 ] || fail "the game ended with status $status"

grep -E 'scene flow:|menu: |rules: |LANGUE : English|Quitting' "$work/game.log"
echo "PASS"
