#!/usr/bin/env bash
# Plays the start of a game between two people in a real window on a private
# Xvfb display, with the mouse as a person would: pawns dragged point to point,
# a capture chosen by touching a marked pawn, both end-of-turn controls, and a
# chain of captures in one turn. Each accepted move is checked in the game's
# log (the board after it), and the board on the screen in screenshots taken
# with ImageMagick's import. Every wait is for a log line, never a fixed time.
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

# White: the middle pawn west, approach or withdrawal; the approach is chosen.
drag 5 2 -1 0
wait_log "game scene: white moved 5,2 -> 4,2, choice pending; board bbbbbbbbb/bbbbbbbbb/wbwbw.bwb/wwwwwwwww/wwwwwwwww"
touch_point 3 2
wait_log "game scene: capture chosen at 3,2; board bbbbbbbbb/bbbbbbbbb/wbw.w.bwb/wwwwwwwww/wwwwwwwww"
end_turn white
wait_log "game scene: turn to black"

# Black: the same choice the other way; the withdrawal is chosen.
drag 6 2 -1 0
wait_log "game scene: black moved 6,2 -> 5,2, choice pending"
touch_point 7 2
wait_log "game scene: capture chosen at 7,2; board bbbbbbbbb/bbbbbbbbb/wbw.wb..b/wwwwwwwww/wwwwwwwww"
end_turn black
wait_log "game scene: turn to white" 2

# White: a chain of three captures in one turn, through a second choice.
drag 5 3 1 -1
wait_log "game scene: white moved 5,3 -> 6,2; board bbbbbbbb./bbbbbbb.b/wbw.wbw.b/wwwww.www/wwwwwwwww"
drag 6 2 1 0
wait_log "game scene: white moved 6,2 -> 7,2, choice pending"
touch_point 8 2
wait_log "game scene: capture chosen at 8,2"
drag 7 2 0 -1
wait_log "game scene: white moved 7,2 -> 7,1; board bbbbbbb../bbbbbbbwb/wbw.wb.../wwwww.www/wwwwwwwww"

# The screen shows the same board: the chain's pawn stands where a white pawn
# of the opening stood, the points it left and the pawns it took show the
# board, an untouched pawn has not changed. The log line comes from inside the
# frame that still draws the old board: look again until a frame shows it.
white=$(colour_at opening 0 4)
board_at_8_2=$(colour_at opening 8 2)
[ -n "$white" ] && [ -n "$board_at_8_2" ] || fail "no colours read from the opening"
shown=
for _ in $(seq 50); do
  shot chain
  if same_colour "$(colour_at chain 7 1)" "$white" &&
    ! same_colour "$(colour_at chain 5 3)" "$white" &&
    ! same_colour "$(colour_at chain 8 2)" "$board_at_8_2" &&
    same_colour "$(colour_at chain 0 4)" "$white"; then
    shown=1
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the screen does not show the board of the log: at 7,1 $(colour_at chain 7 1)," \
  "at 5,3 $(colour_at chain 5 3), at 8,2 $(colour_at chain 8 2), at 0,4 $(colour_at chain 0 4);" \
  "a white pawn $white, the opening's 8,2 $board_at_8_2"
end_turn white
wait_log "game scene: turn to black" 2

grep -F 'game scene:' "$log"
echo "PASS"
