#!/usr/bin/env bash
# Takes back a step in a real window on a private Xvfb display, with the mouse
# as a person would: a pawn dragged one point (a capture), then a click on
# white's "take back" control. The step and the take-back are checked in the
# game's log, and the board on the screen in screenshots taken with
# ImageMagick's import: the pawn and the two it took stand where they stood.
# Every wait is for a log line or a frame showing it, never a fixed time.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
# QUILLON_XVFB_SHOTS (a folder) keeps the screenshots for a person to look at.
keep() { [ -n "${QUILLON_XVFB_SHOTS:-}" ] && mkdir -p "$QUILLON_XVFB_SHOTS" && cp "$work"/*.png "$QUILLON_XVFB_SHOTS" 2>/dev/null; }
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; keep; rm -rf "$work"' EXIT
game=
xvfb=

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, no X display can start"; exit 77; }
for tool in xdotool import convert; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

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
# QUILLON_XVFB_LANGUAGE ("Français", "English", "Malagasy") picks the interface language.
if [ -n "${QUILLON_XVFB_LANGUAGE:-}" ]; then
  mkdir -p "$QUILLON_CONFIG_DIR"
  printf '{"format": 1, "settings": {"Langue": {"string": "%s"}}}\n' "$QUILLON_XVFB_LANGUAGE" \
    >"$QUILLON_CONFIG_DIR/settings.json"
fi

log=$work/game.log
fail() {
  echo "FAIL: $*"
  echo "---- game log (game scene lines)"
  grep -F 'game scene' "$log" | tail -30
  exit 1
}

# Waits (up to a minute, for a loaded machine) until the log holds `pattern`
# (a fixed string) at least `count` times.
wait_log() {  # pattern [count]
  local want=${2:-1}
  for _ in $(seq 1200); do
    [ "$(grep -cF -- "$1" "$log")" -ge "$want" ] && return 0
    kill -0 $game 2>/dev/null || fail "the game ended early"
    sleep 0.05
  done
  fail "no \"$1\" (x$want) in the log"
}

# Line-buffered so the log can be read while the game runs.
stdbuf -oL -eL "$quillon" --scene SIMPLEWOOD >"$log" 2>&1 &
game=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillon( |$)' | head -1)
[ -n "$wid" ] || fail "the window did not appear"
wait_log "Display:"
wait_log "game scene: turn to white"

eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH HEIGHT
# The scene is laid out on 1920 x 1080 reference units, scaled to fit and
# centred; point (col, row) of the board is at (420 + 135 col, 270 + 135 row).
k=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { a = w / 1920; b = h / 1080; print (a < b) ? a : b }')
px() { awk -v v="$1" -v k="$k" -v size="$2" -v ref="$3" 'BEGIN { printf "%d", size / 2 + (v - ref / 2) * k }'; }
sx() { px "$1" "$WIDTH" 1920; }
sy() { px "$2" "$HEIGHT" 1080; }
point_x() { sx $((420 + 135 * $1)); }
point_y() { sy 0 $((270 + 135 * $1)); }
move_to() { xdotool mousemove --window "$wid" "$1" "$2"; }

# Presses on (col, row), slides to the neighbour (dCol, dRow) in small steps, lets go.
drag() {  # col row dCol dRow
  local x0 y0 x1 y1
  x0=$(point_x "$1"); y0=$(point_y "$2")
  x1=$(point_x $(($1 + $3))); y1=$(point_y $(($2 + $4)))
  move_to "$x0" "$y0"
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    move_to $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    sleep 0.02
  done
  xdotool mouseup 1
}
touch_at() {  # x y
  move_to "$1" "$2"
  xdotool mousedown 1
  sleep 0.02
  xdotool mouseup 1
}
touch_point() { touch_at "$(point_x "$1")" "$(point_y "$2")"; }
# The end-of-turn controls: white's at the bottom left, black's (turned) at the top right.
end_turn() {  # player
  if [ "$1" = white ]; then touch_at "$(sx 142)" "$(sy 0 700)"; else touch_at "$(sx 1777)" "$(sy 0 380)"; fi
}

shot() {  # name
  import -window "$wid" "$work/$1.png" 2>/dev/null || fail "no screenshot"
}
# The mean colour of a 9 x 9 square at the centre of point (col, row), as "r g b".
colour_at() {  # file col row
  convert "$work/$1.png" -crop 9x9+$(($(point_x "$2") - 4))+$(($(point_y "$3") - 4)) +repage \
    -resize 1x1! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# True when two "r g b" colours are within 12 of each other in every channel.
same_colour() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < -12 || d > 12) exit 1 } }'
}

# The first frames of a new window may not be on screen yet on a loaded
# machine: take the opening picture once the window shows the board.
for _ in $(seq 50); do
  shot opening
  drawn=$(colour_at opening 0 4)
  [ -n "$drawn" ] && [ "$drawn" != "0 0 0" ] && break
  sleep 0.1
done

# White's take-back control: under its pause control in the bottom-left strip.
take_back_white() { touch_at "$(sx 176)" "$(sy 0 1024)"; }

white=$(colour_at opening 4 3)
black=$(colour_at opening 4 0)
[ -n "$white" ] && [ -n "$black" ] || fail "no colours read from the opening"

# The middle white pawn north: it takes (4, 1) and (4, 0).
drag 4 3 0 -1
wait_log "game scene: white moved 4,3 -> 4,2; board bbbb.bbbb/bbbb.bbbb/wbwbwwbwb/wwww.wwww/wwwwwwwww"
shown=
for _ in $(seq 50); do
  shot stepped
  if ! same_colour "$(colour_at stepped 4 3)" "$white" && ! same_colour "$(colour_at stepped 4 0)" "$black"; then
    shown=1
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the screen does not show the step"

take_back_white
wait_log "take back: step taken back"
shown=
for _ in $(seq 50); do
  shot taken_back
  if same_colour "$(colour_at taken_back 4 3)" "$white" && same_colour "$(colour_at taken_back 4 0)" "$black" &&
    same_colour "$(colour_at taken_back 4 1)" "$black"; then
    shown=1
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the screen does not show the pawns back: at 4,3 $(colour_at taken_back 4 3)," \
  "at 4,0 $(colour_at taken_back 4 0), at 4,1 $(colour_at taken_back 4 1)"

# The same step again: the board accepts it from the restored position.
drag 4 3 0 -1
wait_log "game scene: white moved 4,3 -> 4,2" 2
grep -F -e 'game scene:' -e 'take back:' "$log"
echo "PASS"
