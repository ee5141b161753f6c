#!/usr/bin/env bash
# Plays the start of a game between two people in a real window on a private
# Xvfb display, with the mouse as a person would: a move made by two taps (the
# pawn, then its destination), pawns dragged point to point, a capture chosen
# by touching a marked pawn, turns that end by themselves once nothing is
# left to play, a chain of captures in one turn stopped with the end-of-turn
# control, and white's move list opened and closed. Each
# accepted move is checked in the game's log (the board after it), and the
# board and the move list on the screen in screenshots taken with
# ImageMagick's import. Every wait is for a log line, never a fixed time.
# Exits 77 (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
# QUILLON_XVFB_SHOTS (a folder) keeps the screenshots for a person to look at.
trap 'end_own $game $xvfb; wait 2>/dev/null; keep_shots; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool import convert
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

# Only the game scene's lines: the whole log of a game is long.
fail() {
  echo "FAIL: $*"
  echo "---- game log (game scene lines)"
  grep -F 'game scene' "$log" | tail -30
  exit 1
}

start_game --scene SIMPLEWOOD
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
expect_log "Display:"
expect_log "game scene: turn to white"
fit_window "$wid"

# The end-of-turn controls: white's at the bottom left, black's (turned) at the top right.
end_turn() {  # player
  if [ "$1" = white ]; then touch_at "$(ref_x 142)" "$(ref_y 700)"; else touch_at "$(ref_x 1777)" "$(ref_y 380)"; fi
}

shot_first_frame opening

# White, by taps: the middle pawn, then the empty centre west of it, which
# captures by approach or by withdrawal; the approach is chosen. Nothing is
# left to play from the centre: the turn ends by itself, no control touched.
touch_point 5 2
touch_point 4 2
expect_log "game scene: white moved 5,2 -> 4,2, choice pending; board bbbbbbbbb/bbbbbbbbb/wbwbw.bwb/wwwwwwwww/wwwwwwwww"
touch_point 3 2
expect_log "game scene: capture chosen at 3,2; board bbbbbbbbb/bbbbbbbbb/wbw.w.bwb/wwwwwwwww/wwwwwwwww"
expect_log "turn ended by itself: no move left"
expect_log "game scene: turn to black"

# Black, by a drag: the same choice the other way; the withdrawal is chosen,
# and this turn too ends by itself.
drag 6 2 -1 0
expect_log "game scene: black moved 6,2 -> 5,2, choice pending"
touch_point 7 2
expect_log "game scene: capture chosen at 7,2; board bbbbbbbbb/bbbbbbbbb/wbw.wb..b/wwwwwwwww/wwwwwwwww"
expect_log "turn ended by itself: no move left" 2
expect_log "game scene: turn to white" 2

# White: a chain of three captures in one turn, through a second choice.
drag 5 3 1 -1
expect_log "game scene: white moved 5,3 -> 6,2; board bbbbbbbb./bbbbbbb.b/wbw.wbw.b/wwwww.www/wwwwwwwww"
drag 6 2 1 0
expect_log "game scene: white moved 6,2 -> 7,2, choice pending"
touch_point 8 2
expect_log "game scene: capture chosen at 8,2"
drag 7 2 0 -1
expect_log "game scene: white moved 7,2 -> 7,1; board bbbbbbb../bbbbbbbwb/wbw.wb.../wwwww.www/wwwwwwwww"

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
# (7,1) could still take (6,0) by withdrawal: the chain waits, and the
# control stops it here.
[ "$(log_count 'turn ended by itself')" -eq 2 ] || fail "a chain that can go on was ended for the player"
end_turn white
expect_log "game scene: turn to black" 2

# White's move list: its toggle stands left of white's name plate in the
# strip under the board; the panel opens in the left column, top half, over
# the table. Three places near the panel's foot, clear of its lines: the same
# colour all three once it shows, and the table's colours again once it is
# closed.
moves_toggle() { touch_at "$(ref_x 484)" "$(ref_y 1012)"; }
panel_colours() {  # name
  echo "$(colour_px "$1" "$(ref_x 40)" "$(ref_y 490)")/$(colour_px "$1" "$(ref_x 142)" "$(ref_y 490)")/$(colour_px "$1" "$(ref_x 240)" "$(ref_y 490)")"
}
one_colour() {  # "c1/c2/c3"
  local c1 c2 c3
  IFS=/ read -r c1 c2 c3 <<<"$1"
  same_colour "$c1" "$c2" && same_colour "$c1" "$c3"
}
same_colours() {  # "a1/a2/a3" "b1/b2/b3"
  local a1 a2 a3 b1 b2 b3
  IFS=/ read -r a1 a2 a3 <<<"$1"
  IFS=/ read -r b1 b2 b3 <<<"$2"
  same_colour "$a1" "$b1" && same_colour "$a2" "$b2" && same_colour "$a3" "$b3"
}
shot list_closed
table=$(panel_colours list_closed)
moves_toggle
shown=
for _ in $(seq 50); do
  shot list_open
  open=$(panel_colours list_open)
  # The middle place: the table's edge at the left one is nearly as dark as the panel.
  if one_colour "$open" && ! same_colour "$(cut -d/ -f2 <<<"$open")" "$(cut -d/ -f2 <<<"$table")"; then
    shown=1
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the move list did not show: $open where the table shows $table"
moves_toggle
gone=
for _ in $(seq 50); do
  shot list_closed_again
  again=$(panel_colours list_closed_again)
  same_colours "$again" "$table" && { gone=1; break; }
  sleep 0.1
done
[ -n "$gone" ] || fail "the move list did not close: $again where the table showed $table"

grep -F 'game scene:' "$log"
echo "PASS"
