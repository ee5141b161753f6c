#!/usr/bin/env bash
# Black's hint in a real window on a private Xvfb display, pressed with the
# mouse where a person sees it: two people on a 1280 x 720 window, white
# steps and ends its turn, then black presses the hint control on its
# right, above the board. The log must show black's hint, and the screen
# its arrow half-way along the step it suggests. Every wait is for a log
# line or a frame showing it, never a fixed time. Exits 77 (skipped) only
# when Xvfb cannot start here.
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

fail() {
  echo "FAIL: $*"
  echo "---- game log (game scene and hint lines)"
  grep -F -e 'game scene' -e 'hint' "$log" | tail -30
  exit 1
}

start_game --scene SIMPLEWOOD
wid=$(game_window)
[ -n "$wid" ] || fail "the window did not appear"
expect_log "Display:"
expect_log "game scene: turn to white"
xdotool windowsize --sync "$wid" 1280 720 || fail "the window could not be resized"
# The window's own size once the game has taken it in.
resized() { fit_window "$wid" && [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 720 ]; }
until_true "$wait_bound" resized || fail "the window is ${WIDTH}x$HEIGHT, not 1280x720"
shot_first_frame opening

# White: the middle pawn north (it takes two), then its end of turn.
drag 4 3 0 -1
expect_log "game scene: white moved 4,3 -> 4,2"
touch_at "$(ref_x 142)" "$(ref_y 700)"
expect_log "game scene: turn to black"

# Black's hint stands on black's right of its name, above the board: the
# centre of the control is at (464, 67) in reference units.
shot before_hint
touch_at "$(ref_x 464)" "$(ref_y 67)"
expect_log "hint: thinking for black"
wait_log 'hint: ([0-9]' || fail "no hint came"
line=$(grep -m1 -E 'hint: \([0-9]' "$log")

# The first step, "(col;row;direction)", and the point it goes to.
read -r col row dir < <(sed -E 's/.*hint: \(([0-9]+);([0-9]+);([0-9]+)\).*/\1 \2 \3/' <<<"$line")
case $dir in
  1) dc=0 dr=-1 ;; 2) dc=-1 dr=-1 ;; 4) dc=-1 dr=0 ;; 8) dc=-1 dr=1 ;;
  16) dc=0 dr=1 ;; 32) dc=1 dr=1 ;; 64) dc=1 dr=0 ;; 128) dc=1 dr=-1 ;;
  *) fail "the hint's first step is not a move: $line" ;;
esac
# Half-way along the step and a little further, clear of the pawn that leaves.
x=$(ref_x $((420 + 135 * col + 135 * 60 * dc / 100)))
y=$(ref_y $((270 + 135 * row + 135 * 60 * dr / 100)))
bare=$(colour_px before_hint "$x" "$y")
arrow_drawn() {
  shot hint
  drawn=$(colour_px hint "$x" "$y")
  [ -n "$drawn" ] && ! same_colour "$drawn" "$bare"
}
until_true "$wait_bound" arrow_drawn || fail "no arrow on the screen for $line: $bare before, $drawn after at $x,$y"
grep -F -e 'game scene:' -e 'hint:' "$log"
echo "PASS"
