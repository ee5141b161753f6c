# shellcheck shell=bash
# Sourced by the tests that drive the game in a real window on a private
# Xvfb display. The sourcing script sets `work` (its scratch folder) first
# and keeps its own trap, which kills "$xvfb" among its processes. The game's
# log is "$log" ("$work/game.log" unless the script sets it before sourcing);
# "$game" is the game's process and "$wid" its window.
#
# Exit 77 (skipped) is kept for one case only: no X display can start here.
# A missing driving tool is a failure, since scripts/setup installs them all.

log=${log:-$work/game.log}

# Ends those of the processes named that are still this script's children,
# with the signal given (TERM unless told). A process that has ended has
# given its number back: on a machine running many tests it may already be
# another test's X server or game, which a plain kill would end.
end_own() {  # [-SIGNAL] pid...
  local sig=-TERM pid
  case ${1:-} in -*) sig=$1; shift ;; esac
  for pid in "$@"; do
    [ -n "$pid" ] && [ "$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ')" = "$$" ] && kill "$sig" "$pid" 2>/dev/null
  done
  return 0
}

# needs_tools TOOL...: Xvfb itself, then each tool the script drives it with.
needs_tools() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, no X display can start"; exit 77; }
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
  done
}

# How long a wait for something the test set going may take before it
# counts as a failure, in seconds. Every wait returns as soon as its thing is
# there, so a long bound costs nothing when all goes well, and a machine busy
# with a whole test suite may be a hundred times slower than an idle one.
# QUILLON_XVFB_WAIT changes it.
wait_bound=${QUILLON_XVFB_WAIT:-180}

# Runs the command every 0.05 s until it succeeds (0) or `seconds` have gone
# by (1). The bound is read on the clock, not counted in tries: each try is
# itself slower on a loaded machine.
until_true() {  # seconds command...
  local deadline=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# One start of Xvfb on a 1920 x 1080 screen; sets `xvfb` and `display`, or
# says in `xvfb_seen` what went wrong (and `xvfb_gone` when Xvfb ended by
# itself). Xvfb picks a free display itself and writes its number once it
# accepts clients, so there is no guess at when it is ready. Two servers
# starting at the same moment can still spoil each other's display (one may
# take the other's lock file, not yet filled in, for a stale one and remove
# it, then unlink its socket), so the tests of this machine start theirs one
# at a time: the start holds a lock shared by every user of this file until
# its server answers or has failed.
xvfb_start_lock=${TMPDIR:-/tmp}/quillon-xvfb-start.lock
xvfb_answered() { [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; }
try_xvfb() {
  local status
  display='' xvfb_seen='' xvfb_gone=''
  exec 4>>"$xvfb_start_lock"
  flock -w "$wait_bound" 4 || echo "Xvfb start: the start lock $xvfb_start_lock was not free in $wait_bound s; starting anyway"
  try_xvfb_locked
  status=$?
  exec 4>&-
  return $status
}
try_xvfb_locked() {
  local status
  : >"$work/display"
  exec 3>"$work/display"
  # The server must not hold the start lock for its whole life.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 4>&- &
  xvfb=$!
  exec 3>&-
  if ! until_true "$wait_bound" xvfb_answered; then
    xvfb_seen="Xvfb gave no display number in $wait_bound s"
  elif [ ! -s "$work/display" ]; then
    wait "$xvfb"
    status=$?
    xvfb_seen="Xvfb ended with status $status before it gave a display number; its log: $(cat "$work/xvfb.log")"
    xvfb_gone=1 xvfb=
    return 1
  else
    display=:$(head -1 "$work/display")
    DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && return 0
    xvfb_seen="Xvfb gave display $display, which does not answer"
  fi
  end_own -KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=
  xvfb_seen="$xvfb_seen; its log: $(cat "$work/xvfb.log")"
  return 1
}

# Starts Xvfb and exports its DISPLAY, trying again (up to four starts) when
# a start fails: two servers started at the same moment may reach for the
# same free display, and the one that loses ends at once. Skips only when
# Xvfb ends by itself every time (no X display can start here); one that runs
# but never answers is a failure.
start_xvfb() {
  local seen='' all_gone=1 try
  for try in 1 2 3 4; do
    try_xvfb && break
    seen="$seen${seen:+; then }$xvfb_seen"
    [ -n "$xvfb_gone" ] || all_gone=
    if [ "$try" = 4 ]; then
      [ -n "$all_gone" ] && { echo "SKIP: Xvfb could not start: $seen"; exit 77; }
      echo "FAIL: no X display: $seen"
      exit 1
    fi
    echo "Xvfb did not start, trying again: $xvfb_seen"
    sleep "0.$((RANDOM % 9 + 1))"
  done
  # No sound device where the tests run.
  export DISPLAY=$display SDL_AUDIODRIVER=dummy
  # The 4-pawn endgame tables only: the 5-pawn build would take seconds of
  # every test that meets the master.
  export QUILLON_ENDGAME_PAWNS=4
}

# ---- A window manager, for the scripts that need windows framed as on a desktop.

# True once a window manager runs: the root window names its check window,
# and that window names itself (a property left on the root by one that has
# ended names a window that is gone).
wm_checked() {
  local root own
  root=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  root=${root##*# }
  own=$(xprop -id "$root" _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [ "${own##*# }" = "$root" ]
}

# What the window manager showed so far, for a failure's message.
wm_seen() {
  local root
  if kill -0 "$wm" 2>/dev/null; then echo -n "openbox still runs"; else echo -n "openbox has ended"; fi
  [ -e "$work/wm-ready" ] && echo -n ", ran its start command" || echo -n ", never ran its start command"
  root=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)
  echo -n "; root: $root"
  case $root in *"window id # "*)
    echo -n "; check window: $(xprop -id "${root##*# }" _NET_SUPPORTING_WM_CHECK _NET_WM_NAME 2>&1 | tr '\n' ' ')" ;;
  esac
  echo "; its log: $(cat "$work/wm.log" 2>/dev/null)"
}

# Starts openbox on the display and waits until it manages windows; sets
# `wm`, which the script's trap kills. openbox runs its start command once it
# has set itself up and taken over the windows already there: that command
# touching a file is the signal, then the check window shows it is this one
# that answers. A start that fails is tried once more (`--replace` takes over
# from a first one that may still be half there).
wm_answered() { [ -e "$work/wm-ready" ] || ! kill -0 "$wm" 2>/dev/null; }
start_wm() {
  local attempt first=
  for attempt in 1 2; do
    rm -f "$work/wm-ready"
    openbox --sm-disable --replace --startup "touch $(printf %q "$work/wm-ready")" >"$work/wm.log" 2>&1 &
    wm=$!
    until_true "$wait_bound" wm_answered
    [ -e "$work/wm-ready" ] && kill -0 "$wm" 2>/dev/null && until_true "$wait_bound" wm_checked && return 0
    if [ "$attempt" = 1 ]; then
      first=$(wm_seen)
      echo "the window manager did not start, trying again: $first"
      end_own -KILL "$wm"
      wait "$wm" 2>/dev/null
      wm=
    fi
  done
  fail "the window manager did not start, twice (each up to $wait_bound s): first $first; then $(wm_seen)"
}

# The default: the message, then the game's whole log. A script with other
# logs to show defines its own after sourcing this.
fail() {
  echo "FAIL: $*"
  [ -f "$log" ] && cat "$log"
  exit 1
}

# How many lines of the log hold the grep pattern.
log_count() { grep -c -- "$1" "$log" 2>/dev/null; }

# True while the game "$game" runs (or when the script names no game).
game_runs() { [ -z "${game:-}" ] || kill -0 "$game" 2>/dev/null; }

# Waits until the log holds the grep pattern at least `count` times, up to
# `seconds` (the common bound unless told); gives up as soon as the game has
# ended without writing it. The game writes its log line by line.
wait_log() {  # pattern [count] [seconds]
  local deadline=$((SECONDS + ${3:-$wait_bound}))
  while :; do
    [ "$(log_count "$1")" -ge "${2:-1}" ] && return 0
    # The line may have come just before the end.
    game_runs || { [ "$(log_count "$1")" -ge "${2:-1}" ]; return; }
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# Waits until the log holds `text` (a fixed string: the boards hold dots) at
# least `count` times; fails as soon as the game has ended without it, and at
# the end of the common bound.
expect_log() {  # text [count]
  local want=${2:-1} deadline=$((SECONDS + wait_bound))
  while :; do
    [ "$(grep -cF -- "$1" "$log" 2>/dev/null)" -ge "$want" ] && return 0
    game_runs || { [ "$(grep -cF -- "$1" "$log" 2>/dev/null)" -ge "$want" ] && return 0; fail "the game ended early"; }
    [ "$SECONDS" -ge "$deadline" ] && fail "no \"$1\" (x$want) in the log after $wait_bound s"
    sleep 0.05
  done
}

# Starts the game with `args`, its output line-buffered into the log so the
# log can be read while it runs; sets `game`.
start_game() {  # args...
  stdbuf -oL -eL "$quillon" "$@" >"$log" 2>&1 &
  game=$!
}

# What the X display showed, for a failure's message: whether this
# script's Xvfb still runs and answers, and who holds the display's lock.
display_seen() {
  local n=${DISPLAY#:}
  if kill -0 "$xvfb" 2>/dev/null; then echo -n "Xvfb $xvfb runs on $DISPLAY"; else echo -n "Xvfb $xvfb has ended"; fi
  if xdotool getmouselocation >/dev/null 2>&1; then echo -n ", answers"; else echo -n ", does not answer"; fi
  echo -n "; lock: $(tr -d ' ' </tmp/.X"$n"-lock 2>&1); socket: $(ls -l /tmp/.X11-unix/X"$n" 2>&1)"
  echo "; its log: $(tail -5 "$work/xvfb.log" 2>/dev/null | tr '\n' ' ')"
}

# The id of the first visible game window, waiting for it up to `seconds`
# (the common bound unless told) or until the game "$game" ends; empty (and
# what the display showed, on stderr) when none came.
# A search that meets a window going away while it looks (the game's own
# window being made or replaced) dies on an X error: look again until the
# time is up rather than take that for "no window".
game_window() {  # [seconds]
  local id deadline=$((SECONDS + ${1:-$wait_bound}))
  # The game logs its display once its window and renderer are made; a
  # window found before may still be replaced (a loaded machine gives the
  # search time to see the first one).
  [ -f "$log" ] && wait_log "Display:" 1 "${1:-$wait_bound}"
  while :; do
    id=$(xdotool search --onlyvisible --name '^Quillon( |$)' 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    if [ "$SECONDS" -ge "$deadline" ] || ! game_runs; then
      echo "no game window: $(display_seen)" >&2
      return 0
    fi
    sleep 0.1
  done
}

# The scenes are laid out on 1920 x 1080 reference units, scaled to fit the
# window and centred in it. fit_window sets WIDTH and HEIGHT of the window,
# then ref_x and ref_y give the window's pixel for a reference unit.
fit_window() {  # wid
  eval "$(xdotool getwindowgeometry --shell "$1")"
  read -r ref_k ref_ox ref_oy < <(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
    a = w / 1920; b = h / 1080; k = (a < b) ? a : b
    print k, (w - 1920 * k) / 2, (h - 1080 * k) / 2 }')
}
ref_x() { awk -v v="$1" -v k="$ref_k" -v o="$ref_ox" 'BEGIN { printf "%d", o + v * k }'; }
ref_y() { awk -v v="$1" -v k="$ref_k" -v o="$ref_oy" 'BEGIN { printf "%d", o + v * k }'; }
# The pointer to reference point (x, y) of the window "$wid".
at() { xdotool mousemove --window "$wid" "$(ref_x "$1")" "$(ref_y "$2")"; }
# A click at reference point (x, y), once the pointer has rested there.
click() {  # x y
  at "$1" "$2"
  sleep 0.1
  xdotool click 1
}
# A press as long as a finger's, seen by several frames.
escape() { xdotool keydown Escape; sleep 0.12; xdotool keyup Escape; }

# A screenshot of window WID as FILE. ImageMagick's import can wait on the X
# server for ever (seen on a loaded machine, a game at rest): each try is
# bounded and tried again until the common bound.
grab() {  # wid file
  until_true "$wait_bound" timeout -k 5 30 import -window "$1" "$2" 2>/dev/null
}

# A screenshot of the window "$wid" as "$work/NAME.png".
shot() {  # name
  grab "$wid" "$work/$1.png" || fail "no screenshot $1"
}

# A screenshot of the whole screen, when ImageMagick is here; kept as
# QUILLON_XVFB_SCREENSHOT (a file) for a person to look at.
screenshot_root() {
  command -v import >/dev/null || return 0
  timeout -k 5 30 import -window root "$work/screen.png" 2>/dev/null && echo "screenshot: $(identify "$work/screen.png" 2>/dev/null)"
  [ -n "${QUILLON_XVFB_SCREENSHOT:-}" ] && cp "$work/screen.png" "$QUILLON_XVFB_SCREENSHOT"
  return 0
}

# QUILLON_XVFB_SHOTS (a folder) keeps the screenshots (and any other files
# named) for a person to look at; for the script's trap.
keep_shots() {  # [more files...]
  [ -n "${QUILLON_XVFB_SHOTS:-}" ] || return 0
  mkdir -p "$QUILLON_XVFB_SHOTS" && cp "$work"/*.png "$@" "$QUILLON_XVFB_SHOTS" 2>/dev/null
  return 0
}

# ---- The board of the game scene, white's side at the bottom.
# Point (col, row) is at (420 + 135 col, 270 + 135 row) in reference units.
point_x() { ref_x $((420 + 135 * $1)); }
point_y() { ref_y $((270 + 135 * $1)); }
move_to() { xdotool mousemove --window "$wid" "$1" "$2"; }

# Presses on (col, row), slides to the neighbour (dCol, dRow) in small steps, lets go.
drag() {  # col row dCol dRow
  local x0 y0 x1 y1 i
  x0=$(point_x "$1")
  y0=$(point_y "$2")
  x1=$(point_x $(($1 + $3)))
  y1=$(point_y $(($2 + $4)))
  move_to "$x0" "$y0"
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    move_to $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    sleep 0.02
  done
  xdotool mouseup 1
}
touch_at() {  # x y (window pixels)
  move_to "$1" "$2"
  xdotool mousedown 1
  sleep 0.02
  xdotool mouseup 1
}
touch_point() { touch_at "$(point_x "$1")" "$(point_y "$2")"; }

# The mean colour of a 9 x 9 square at window pixel (x, y) of a screenshot, as "r g b".
colour_px() {  # file x y
  convert "$work/$1.png" -crop 9x9+$(($2 - 4))+$(($3 - 4)) +repage \
    -resize 1x1! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# The same at the centre of point (col, row).
colour_at() { colour_px "$1" "$(point_x "$2")" "$(point_y "$3")"; }
# True when two "r g b" colours are within 12 of each other in every channel.
same_colour() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (x[3] == "" || y[3] == "") exit 1
    for (i = 1; i <= 3; i++) { d = x[i] - y[i]; if (d < -12 || d > 12) exit 1 } }'
}

# The first frames of a new window may not be on screen yet on a loaded
# machine: takes screenshot `name` until the window shows the board (point
# (0, 4) not black), and fails when it never does.
shot_first_frame() {  # name
  local drawn
  board_drawn() {
    shot "$1"
    drawn=$(colour_at "$1" 0 4)
    [ -n "$drawn" ] && [ "$drawn" != "0 0 0" ]
  }
  until_true "$wait_bound" board_drawn "$1" || fail "the window never showed the board in $wait_bound s (point 0,4: \"$drawn\")"
}
