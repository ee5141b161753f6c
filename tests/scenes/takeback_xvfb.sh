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
trap 'end_own $game $xvfb; wait 2>/dev/null; keep_shots; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool import convert
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data
# The step taken back is the turn's last (nothing can follow it): the turn
# must not end by itself before the click, so that option is off here.
# QUILLON_XVFB_LANGUAGE ("Français", "English", "Malagasy") picks the interface language.
language=
[ -n "${QUILLON_XVFB_LANGUAGE:-}" ] && language=$(printf ', "Langue": {"string": "%s"}' "$QUILLON_XVFB_LANGUAGE")
mkdir -p "$QUILLON_CONFIG_DIR"
printf '{"format": 1, "settings": {"autoEndTurn": {"int": 0}%s}}\n' "$language" \
  >"$QUILLON_CONFIG_DIR/settings.json"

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

shot_first_frame opening

# White's take-back control: under its pause control in the bottom-left strip.
take_back_white() { touch_at "$(ref_x 176)" "$(ref_y 1024)"; }

white=$(colour_at opening 4 3)
black=$(colour_at opening 4 0)
[ -n "$white" ] && [ -n "$black" ] || fail "no colours read from the opening"

# The middle white pawn north: it takes (4, 1) and (4, 0).
drag 4 3 0 -1
expect_log "game scene: white moved 4,3 -> 4,2; board bbbb.bbbb/bbbb.bbbb/wbwbwwbwb/wwww.wwww/wwwwwwwww"
step_shown() {
  shot stepped
  ! same_colour "$(colour_at stepped 4 3)" "$white" && ! same_colour "$(colour_at stepped 4 0)" "$black"
}
until_true "$wait_bound" step_shown || fail "the screen does not show the step"

take_back_white
expect_log "take back: step taken back"
back_shown() {
  shot taken_back
  same_colour "$(colour_at taken_back 4 3)" "$white" && same_colour "$(colour_at taken_back 4 0)" "$black" &&
    same_colour "$(colour_at taken_back 4 1)" "$black"
}
until_true "$wait_bound" back_shown || fail "the screen does not show the pawns back: at 4,3 $(colour_at taken_back 4 3)," \
  "at 4,0 $(colour_at taken_back 4 0), at 4,1 $(colour_at taken_back 4 1)"

# The same step again: the board accepts it from the restored position.
drag 4 3 0 -1
expect_log "game scene: white moved 4,3 -> 4,2" 2
grep -F -e 'game scene:' -e 'take back:' "$log"
echo "PASS"
