#!/usr/bin/env bash
# Two headless games play a whole online game against each other through one
# quillon-server on a free loopback port, each side played by a computer
# character (--autoplay). MODE "preset" meets in a preset room of
# quillonMMOV4, MODE "host" in a room that one side hosts in quillonHostRooms.
# Both processes must end, print the same final position (and its digest) and
# the same winner. From the two logs it also reports the time from a move
# sent by one process to its replay by the other (monotonic clock, one
# machine), median and p99 in each direction.
#
# usage: e2e_online.sh QUILLON QUILLON_SERVER ZONES_JSON MODE [SCENE]
set -u
quillon=$1 server_bin=$2 zones=$3 mode=$4 scene=${5:-OnlineLobby}
work=$(mktemp -d)
server= a= b=
trap 'kill $a $b $server 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# A whole game takes under a minute; it plays at the pace of real time, and a
# machine busy with the whole suite beside it took more than four.
limit=${QUILLON_E2E_LIMIT:-540}
# Two characters may chase each other's last pawns for long: both sides call
# the game a draw after this many turns (they count the same switches).
turns=${QUILLON_E2E_TURNS:-120}

fail() {
  echo "FAIL: $1"
  for f in server a b; do echo "--- $f (last lines)"; tail -n 40 "$work/$f.log" 2>/dev/null; done
  exit 1
}

stdbuf -oL -eL "$server_bin" --port 0 --config "$zones" >"$work/server.log" 2>&1 &
server=$!
# The port, as soon as the server says it listens (read on the clock: each
# look is itself slow on a loaded machine).
port=
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ]; do
  port=$(sed -n 's/.*listening on port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
[ -n "$port" ] || fail "the server did not start"
echo "server on 127.0.0.1:$port"

run() {  # name character [extra args]
  local name=$1 character=$2
  shift 2
  mkdir -p "$work/$name-config" "$work/$name-data"
  QUILLON_CONFIG_DIR=$work/$name-config QUILLON_DATA_DIR=$work/$name-data SDL_AUDIODRIVER=dummy \
    timeout "$limit" stdbuf -oL -eL "$quillon" --headless --scene "$scene" \
    --autoplay "$character" --server "127.0.0.1:$port" --max-turns "$turns" "$@" \
    >"$work/$name.log" 2>&1
}

if [ "$mode" = host ]; then
  run a Glutton --host-room host &
  a=$!
  # The client looks for an open host room: give the host's room time to
  # appear, though the client would also wait for it.
  run b Conqueror --host-room client &
  b=$!
else
  run a Glutton &
  a=$!
  run b Conqueror &
  b=$!
fi
wait $a
ra=$?
wait $b
rb=$?
a= b=
[ $ra -eq 0 ] || fail "the first game ended with status $ra (124: out of time)"
[ $rb -eq 0 ] || fail "the second game ended with status $rb (124: out of time)"

end_a=$(grep -m1 'Autoplay: game over' "$work/a.log")
end_b=$(grep -m1 'Autoplay: game over' "$work/b.log")
[ -n "$end_a" ] || fail "the first game logged no game over"
[ -n "$end_b" ] || fail "the second game logged no game over"
grep -m1 'Autoplay: .* plays \(white\|black\)' "$work/a.log" | sed 's/^/a: /'
grep -m1 'Autoplay: .* plays \(white\|black\)' "$work/b.log" | sed 's/^/b: /'
result_a=${end_a#*Autoplay: game over, }
result_b=${end_b#*Autoplay: game over, }
echo "a: $result_a"
echo "b: $result_b"
position_a=${result_a##*position }
position_b=${result_b##*position }
echo "digest a: $(printf '%s' "$position_a" | sha256sum | cut -c1-16)"
echo "digest b: $(printf '%s' "$position_b" | sha256sum | cut -c1-16)"
[ "$position_a" = "$position_b" ] || fail "the two final boards differ"
[ "$result_a" = "$result_b" ] || fail "the two games disagree on the winner"
# The server referees the game: a game won on the two boards is the server's
# result too. (A draw here is the autoplay's own end after --max-turns,
# which the server does not hear of.)
winner=${result_a#winner }
winner=${winner%%,*}
case $winner in
  1) expected="white wins" ;;
  2) expected="black wins" ;;
  *) expected= ;;
esac
if [ -n "$expected" ]; then
  grep -q "game [0-9]* over in .*: $expected (board)" "$work/server.log" ||
    fail "the server did not decide the game the boards ended ($expected)"
  echo "server: $(grep -m1 -o "game [0-9]* over in .*" "$work/server.log")"
fi
colour_a=$(grep -m1 -o 'plays \(white\|black\)' "$work/a.log")
colour_b=$(grep -m1 -o 'plays \(white\|black\)' "$work/b.log")
[ "$colour_a" != "$colour_b" ] || fail "both sides played the same colour ($colour_a)"
for f in a b; do
  grep -q 'timed out\|Unknown move' "$work/$f.log" && grep 'timed out\|Unknown move' "$work/$f.log" | head -3
done

# Move latency. The messages of one sender reach the other in order, but a
# host-room host's first ones go to a room where nobody is yet: each played
# message is paired with the first unpaired message sent with its code, the
# sent ones skipped on the way being lost.
latency() {  # from to
  grep -o 'Move timing sent [0-9-]* [0-9]*' "$work/$1.log" | awk '{ print "s", $4, $5 }' >"$work/sent"
  grep -o 'Move timing played [0-9-]* [0-9]* [a-z]*' "$work/$2.log" | awk '{ print "p", $4, $5, $6 }' >"$work/played"
  cat "$work/sent" "$work/played" | awk -v dir="$1 -> $2" '
    function report(name, v, n,    i, j, x, p99) {
      if (n == 0) { printf "latency %s, %s: no moves\n", dir, name; return }
      for (i = 1; i < n; i++) { x = v[i]; j = i - 1; while (j >= 0 && v[j] > x) { v[j + 1] = v[j]; j-- } v[j + 1] = x }
      p99 = int(0.99 * (n - 1) + 0.5)
      printf "latency %s, %s: %d moves, median %.2f ms, p99 %.2f ms, max %.2f ms\n",
             dir, name, n, v[int((n - 1) / 2)], v[p99], v[n - 1]
    }
    $1 == "s" { code[ns] = $2; at[ns++] = $3; next }
    $1 == "p" {
      while (k < ns && code[k] != $2) { k++; lost++ }
      if (k >= ns) { unmatched++; next }
      ms = ($3 - at[k++]) / 1000.0
      all[na++] = ms
      if ($4 == "remote") live[nl++] = ms
    }
    END {
      report("live moves (receiver idle)", live, nl)
      report("all messages, echoes included", all, na)
      printf "latency %s: %d sent, %d played, %d lost on the way\n", dir, ns, na, lost + 0
      if (unmatched) { printf "%d played messages were never sent\n", unmatched; exit 1 }
      if (na == 0) exit 1
    }'
}
latency a b || fail "the moves of the first game were not replayed in order"
latency b a || fail "the moves of the second game were not replayed in order"
echo "PASS"
