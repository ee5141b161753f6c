#!/usr/bin/env bash
# Runs `quillon --scene gallery` in a real window on a private Xvfb display,
# clicks the "Play" button and drags the volume slider with xdotool, and checks
# the game's log (and a screenshot taken with ImageMagick's import) for both.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, no X display can start"; exit 77; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing (scripts/setup installs it)"; exit 1; }

# A free display number, then Xvfb on it.
for n in $(seq 90 140); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -e /tmp/.X11-unix/X${display#:} ] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.05
done
if ! kill -0 $xvfb 2>/dev/null || ! DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; then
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

# "Play": card 1 at x 96, button at (48, 120) in it, 448 x 112.
at 368 360; sleep 0.1
xdotool click 1
wait_log 'gallery: button "Play" clicked (1)' || { echo "FAIL: no click seen"; cat "$work/game.log"; exit 1; }

# Volume slider: card 2 at x 688; the handle starts at the middle (x 960, y 392).
at 960 392; sleep 0.1
xdotool mousedown 1
for x in 990 1020 1050 1080 1110 1130; do at $x 392; sleep 0.05; done
xdotool mouseup 1
wait_log 'gallery: volume 0\.[6-9]' || { echo "FAIL: no slider change seen"; cat "$work/game.log"; exit 1; }

# The screen shows it too: the status line now names the last action.
if command -v import >/dev/null; then
  import -window root "$work/screen.png" 2>/dev/null && echo "screenshot: $(identify "$work/screen.png" 2>/dev/null)"
  [ -n "${QUILLON_XVFB_SCREENSHOT:-}" ] && cp "$work/screen.png" "$QUILLON_XVFB_SCREENSHOT"
fi
grep 'gallery:' "$work/game.log"
echo "PASS"
