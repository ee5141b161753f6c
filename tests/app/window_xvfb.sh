#!/usr/bin/env bash
# The game's real window on a private Xvfb screen of 1920 x 1080: its title
# carries the version, its icon and minimum size are set for the window
# manager, the first window is the largest 16:9 one in 80% of the screen,
# SIGTERM closes it cleanly, and the next start opens at the size and place
# it was left at, also under a window manager that frames it. Exits 77
# (skipped) only when Xvfb cannot start here.
set -u
quillon=$1
work=$(mktemp -d)
game=
xvfb=
wm=
trap 'end_own -KILL $game; end_own $wm $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool xprop xwininfo openbox
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

geometry() {  # window id -> "X Y W H"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}
open_window() {
  start_game --scene sandbox
  wid=$(game_window)
  [ -n "$wid" ] || fail "the window did not appear"
  wait_log "Display:" || fail "no frame drawn"
}
stop_game() {
  end_own -TERM $game
  wait $game
  local code=$?
  game=
  [ $code -eq 0 ] || fail "SIGTERM ended the windowed game with status $code"
  grep -q "Quitting on SIGTERM" "$work/game.log" || fail "no clean quit on SIGTERM"
  grep -q "sandbox: .* updates" "$work/game.log" || fail "the scene was not torn down"
}

open_window
title=$(xprop -id "$wid" _NET_WM_NAME)
[ "$title" = '_NET_WM_NAME(UTF8_STRING) = "Quillon 0.1"' ] || fail "title: $title"
xprop -id "$wid" _NET_WM_ICON | head -1 | grep -q "Icon (128 x 128)" || fail "no window icon"
xprop -id "$wid" WM_NORMAL_HINTS | grep -q "program specified minimum size: 640 by 360" ||
  fail "no minimum size: $(xprop -id "$wid" WM_NORMAL_HINTS)"
got=$(geometry "$wid")
[ "$got" = "192 108 1536 864" ] || fail "first window at $got, not 1536 x 864 centred"
echo "first window: $got"

xdotool windowsize --sync "$wid" 1024 576
xdotool windowmove --sync "$wid" 40 60
got=$(geometry "$wid")
[ "$got" = "40 60 1024 576" ] || fail "could not move the window: $got"
stop_game
for kv in windowX:40 windowY:60 windowWidth:1024 windowHeight:576; do
  grep -A1 "\"${kv%%:*}\"" "$work/config/settings.json" | grep -q "\"int\": ${kv##*:}" ||
    fail "${kv%%:*} not remembered: $(cat "$work/config/settings.json")"
done

open_window
got=$(geometry "$wid")
[ "$got" = "40 60 1024 576" ] || fail "second start at $got, not where the window was left"
echo "second window: $got"
stop_game

# A window manager that frames the window places the frame where the window
# asks to be; the window must still come back where it was, not a title bar
# lower on every start.
start_wm
has_frame() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }
framed() {  # window id: waits until the window manager has framed it
  until_true "$wait_bound" has_frame "$1" ||
    fail "the window manager did not frame the window in $wait_bound s: $(xprop -id "$1" _NET_FRAME_EXTENTS 2>&1); $(wm_seen)"
}
open_window
framed "$wid"
xdotool windowmove --sync "$wid" 300 200
left=$(geometry "$wid")
stop_game
open_window
framed "$wid"
placed() { got=$(geometry "$wid"); [ "$got" = "$left" ]; }
# Until the window manager has placed it.
until_true "$wait_bound" placed || fail "framed: left at $left, opened at $got"
echo "framed window: $got"
stop_game
echo "PASS"
