#!/usr/bin/env bash
# The game's CPU use while nothing moves, in a real window on a private Xvfb
# display: the home menu, a game waiting for white's first move, and the end
# dialog of a game given up. At each, once its opening motion is over, reads
# the process's CPU time (every thread, user and system) over SECONDS seconds
# and prints it as a share of one core.
#   idle_cpu.sh QUILLON [SECONDS]
set -u
quillon=$1
seconds=${2:-5}
work=$(mktemp -d)
trap 'kill $game $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
game=
xvfb=

. "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../tests/xvfb_common.sh"
needs_tools xdotool
start_xvfb
export QUILLON_CONFIG_DIR=$work/config QUILLON_DATA_DIR=$work/data

# Clock ticks of CPU the process has used: utime + stime of /proc/PID/stat
# (fields 14 and 15, counted after the command name, which may hold spaces).
cpu_ticks() { sed 's/.*) //' "/proc/$game/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)

measure() {  # what
  sleep 1  # the page's or dialog's motion, and what the first frames load
  local t0 t1
  t0=$(cpu_ticks)
  sleep "$seconds"
  t1=$(cpu_ticks)
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" -v w="$1" \
    'BEGIN { printf "%-28s %6.1f %% of one core (%d ticks in %d s)\n", w, 100 * (b - a) / hz / s, b - a, s }'
}

start_game
wid=$(game_window 60)
[ -n "$wid" ] || fail "the window did not appear"
wait_log 'scene flow: "Menu" first frame drawn' 1 1200 || fail "the menu did not open"
measure "home menu"
kill $game
wait $game 2>/dev/null

start_game --scene SIMPLEWOOD
wid=$(game_window 60)
[ -n "$wid" ] || fail "the window did not appear"
expect_log "game scene: turn to white"
fit_window "$wid"
measure "game waiting for a move"

# White gives up: its pause control, the pause menu's give-up, the confirmation.
click 176 888
sleep 0.5
click 960 650
sleep 0.5
click 755 766
expect_log "Game Over"
measure "end dialog"
