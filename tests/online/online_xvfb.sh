#!/usr/bin/env bash
# Two game windows side by side on one private Xvfb display and one
# quillon-server: xdotool types a name and connects in each window, joins
# "Room 1" from each room list, and plays by mouse: white opens in the first
# window, black answers in the second, white takes back. Each window's
# screenshot must show the other's move on its board (each point the move
# emptied, filled or took shows an empty point or the right pawn), and each
# game's log must show the opponent's moves replayed.
#
# QUILLON_XVFB_SHOTS=DIR keeps the screenshots (lobby, rooms, waiting,
# both boards). Exits 77 (skipped) only when Xvfb cannot start here.
#
# usage: online_xvfb.sh QUILLON QUILLON_SERVER ZONES_JSON
set -u
quillon=$1 server_bin=$2 zones=$3
work=$(mktemp -d)
server= xvfb= a= b=
trap 'end_own $a $b $server $xvfb; wait 2>/dev/null; rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/../xvfb_common.sh"
needs_tools xdotool import convert
# Each window writes its own log: the last lines of both.
fail() {
  echo "FAIL: $1"
  for f in a b; do echo "--- window $f (last lines)"; tail -n 30 "$work/$f.log" 2>/dev/null; done
  exit 1
}
start_xvfb

stdbuf -oL -eL "$server_bin" --port 0 --config "$zones" >"$work/server.log" 2>&1 &
server=$!
port=
listening() {
  port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] || ! kill -0 $server 2>/dev/null
}
until_true "$wait_bound" listening
[ -n "$port" ] || fail "the server did not start: $(cat "$work/server.log")"

# Each window 960 x 540 (half the reference canvas), side by side.
start() {  # name x
  mkdir -p "$work/$1-config" "$work/$1-data"
  cat >"$work/$1-config/settings.json" <<EOF
{ "format": 1, "settings": {
  "Langue": { "string": "English" },
  "windowX": { "int": $2 }, "windowY": { "int": 0 },
  "windowWidth": { "int": 960 }, "windowHeight": { "int": 540 } } }
EOF
  QUILLON_CONFIG_DIR=$work/$1-config QUILLON_DATA_DIR=$work/$1-data \
    stdbuf -oL -eL "$quillon" --scene OnlineLobby --server "127.0.0.1:$port" >"$work/$1.log" 2>&1 &
}
start a 0
a=$!
wid_a=$(game=$a game_window)
[ -n "$wid_a" ] || fail "the first window did not appear"
start b 960
b=$!
wid_b=
second_window() {
  wid_b=$(xdotool search --onlyvisible --name '^Quillon( |$)' 2>/dev/null | grep -vxF "$wid_a" | head -1)
  [ -n "$wid_b" ] || ! kill -0 $b 2>/dev/null
}
until_true "$wait_bound" second_window
[ -n "$wid_b" ] || fail "the second window did not appear"

# The log of window a or b holds the pattern, within `seconds` (the common
# bound unless told) or until that window's game ends.
wait_in() {  # a|b pattern [seconds]
  log=$work/$1.log game=${!1} wait_log "$2" 1 "${3:-$wait_bound}"
}
wait_in a "Display:" && wait_in b "Display:" || fail "no frames drawn"

# Two windows: each helper here names the window it works in.
at_in() {  # wid x y (reference units)
  fit_window "$1"
  xdotool mousemove --window "$1" "$(ref_x "$2")" "$(ref_y "$3")"
}
click_in() { at_in "$@"; sleep 0.15; xdotool click 1; sleep 0.2; }
shot_in() {  # wid file
  grab "$1" "$work/$2" || fail "no screenshot of $2"
  [ -n "${QUILLON_XVFB_SHOTS:-}" ] && mkdir -p "$QUILLON_XVFB_SHOTS" && cp "$work/$2" "$QUILLON_XVFB_SHOTS/"
  return 0
}

# The board: 1350 x 810 units in the middle; point (col, row), row 0 on top
# in white's window. Black's window shows the game turned by 180 degrees,
# black's end of the board and its controls at the bottom.
turned() { [ "$1" = "$wid_b" ]; }
pcx() { if turned "$1"; then echo $((420 + 135 * (8 - $2))); else echo $((420 + 135 * $2)); fi; }
pcy() { if turned "$1"; then echo $((270 + 135 * (4 - $2))); else echo $((270 + 135 * $2)); fi; }
drag_in() {  # wid col row col row
  local x0 y0 x1 y1
  x0=$(pcx "$1" "$2") y0=$(pcy "$1" "$3") x1=$(pcx "$1" "$4") y1=$(pcy "$1" "$5")
  at_in "$1" "$x0" "$y0"; sleep 0.15
  xdotool mousedown 1; sleep 0.1
  for s in 1 2 3 4 5 6; do
    at_in "$1" $((x0 + (x1 - x0) * s / 6)) $((y0 + (y1 - y0) * s / 6)); sleep 0.05
  done
  sleep 0.1
  xdotool mouseup 1; sleep 0.3
}
# The colour of the board at a point in a screenshot: pawn or no pawn.
pixel() {  # wid file col row
  fit_window "$1"
  convert "$work/$2" -format "%[pixel:p{$(ref_x "$(pcx "$1" "$3")"),$(ref_y "$(pcy "$1" "$4")")}]" info:
}

# Only for a screenshot: a lobby may be connected before its first update.
wait_in a "OnlineLobby: ONLINE_CONNECTING" 5 && shot_in "$wid_a" lobby-connecting.png

# Name and connection, in each window.
for w in a b; do
  wid=$([ $w = a ] && echo "$wid_a" || echo "$wid_b")
  wait_in $w "OnlineLobby: ONLINE_READY" || fail "window $w never connected to the server"
  click_in "$wid" 960 404
  xdotool type --window "$wid" --delay 60 "$([ $w = a ] && echo Rabe || echo Soa)"
  click_in "$wid" 960 548
  wait_in $w "OnlineLobby: ONLINE_LOGGED_IN" || fail "window $w did not log in"
  wait_in $w "OnlineLobby: 12 room lines" || fail "window $w shows no room lines"
done
sleep 0.5
shot_in "$wid_a" lobby-rooms.png

# The host-room lobby of both windows, and its chat: the first window says
# hello, the second sees it; then both go back to the room list.
click_in "$wid_b" 1548 708
click_in "$wid_a" 1548 708
for w in a b; do wait_in $w "Displaying the lobby" || fail "window $w shows no host-room lobby"; done
sleep 0.5
click_in "$wid_a" 1274 944
xdotool type --window "$wid_a" --delay 60 "Salama!"
click_in "$wid_a" 1676 944
wait_in a "send Message chat" || fail "the chat message was not sent"
sleep 1
shot_in "$wid_b" lobby-chat.png
for wid in "$wid_a" "$wid_b"; do click_in "$wid" 216 88; done


# "Join" on the first line (Room 1): the first window waits, the second comes.
click_in "$wid_a" 992 284
sleep 1
shot_in "$wid_a" lobby-waiting.png
click_in "$wid_b" 992 284
wait_in a "Playing white in Room 1" || fail "the first window did not start the game as white"
wait_in b "Playing black in Room 1" || fail "the second window did not start the game as black"
# What a screenshot shows at a point: w (a white pawn), b (a black pawn) or
# e (the empty point's dark hole), from the red level at its centre.
point() {  # wid file col row
  pixel "$@" | sed 's/.*(\([0-9]*\),.*/\1/' |
    awk '{ print ($1 >= 190) ? "w" : ($1 >= 55) ? "b" : "e" }'
}
# Screenshots until the board shows every "col row what" given; "-w" is
# anything but a white pawn.
expect_board() {  # wid file description "c r w|b|e|-w|-b|-e" ...
  local wid=$1 file=$2 what=$3 c r want got
  shift 3
  shows() {
    shot_in "$wid" "$file"
    for cond in "$@"; do
      read -r c r want <<<"$cond"
      got=$(point "$wid" "$file" "$c" "$r")
      if [ "${want#-}" != "$want" ]; then
        [ "$got" != "${want#-}" ] || return 1
      else
        [ "$got" = "$want" ] || return 1
      fi
    done
  }
  until_true "$wait_bound" shows "$@" && { echo "$file shows $what"; return 0; }
  fail "$file does not show $what: ($c, $r) is $got, not $want"
}

# The start position on black's board.
expect_board "$wid_b" before-b.png "the start position" "4 3 w" "4 2 e" "4 1 b" "4 0 b"

# White: (4, 3) to the centre, taking (4, 1) and (4, 0); then "End turn".
drag_in "$wid_a" 4 3 4 2
click_in "$wid_a" 142 736
wait_in b "Move 0 from (3, 4) to (2, 4)" || fail "black's window did not replay white's move"
wait_in b "Move 1 " || fail "black's window did not see white's turn end"
# The point white left keeps the ended turn's faint trail, which starts at its
# centre: no white pawn there is what it shows.
expect_board "$wid_b" after-white-b.png "white's move" "4 3 -w" "4 2 w" "4 1 e" "4 0 e"

# Black: (3, 1) to (4, 0), withdrawing from (2, 2), (1, 3), (0, 4); its
# "End turn" is at the bottom left of its own window.
expect_board "$wid_a" before-a.png "white's move" "4 2 w" "4 1 e" "3 1 b" "2 2 w"
drag_in "$wid_b" 3 1 4 0
click_in "$wid_b" 142 736
wait_in a "Move 0 from (1, 3) to (0, 4)" || fail "white's window did not replay black's move"
expect_board "$wid_a" after-black-a.png "black's move" "3 1 e" "4 0 b" "2 2 e" "1 3 e" "0 4 e"

# White again: (4, 2) up to (4, 1), taking black's pawn on (4, 0).
drag_in "$wid_a" 4 2 4 1
click_in "$wid_a" 142 736
wait_in b "Move 0 from (2, 4) to (1, 4)" || fail "black's window did not replay white's second move"
expect_board "$wid_b" black-side-game.png "white's second move" "4 2 -w" "4 1 w" "4 0 e"
echo "PASS"
