#!/usr/bin/env bash
# The window test's start of its window manager, with a stand-in openbox
# first on the PATH: one whose first start fails (as a start that loses a
# race on a loaded machine) must be started again and the test pass, saying
# what it saw; one that never starts must fail the test, twice tried, with
# what each start showed. Exits 77 (skipped) only when Xvfb cannot start here.
#
# usage: wm_start_xvfb.sh WINDOW_XVFB_SH QUILLON
set -u
window_test=$1 quillon=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real=$(command -v openbox) || { echo "FAIL: openbox is missing (scripts/setup installs it)"; exit 1; }

# stand_in CASE: the stand-in for CASE in its own folder, which it prints.
stand_in() {
  mkdir -p "$work/$1"
  cat >"$work/$1/openbox" <<EOF
#!/bin/sh
# once: the first start fails, the next ones are the real openbox.
if [ "$1" = always ] || [ ! -e "$work/$1/started" ]; then
  : >"$work/$1/started"
  echo "stand-in openbox: no start this time" >&2
  exit 3
fi
exec "$real" "\$@"
EOF
  chmod +x "$work/$1/openbox"
  echo "$work/$1"
}

status=0
for case in once always; do
  PATH=$(stand_in $case):$PATH "$window_test" "$quillon" >"$work/$case.out" 2>&1
  code=$?
  [ $code -eq 77 ] && { cat "$work/$case.out"; exit 77; }
  seen=$(grep -E 'window manager|PASS' "$work/$case.out")
  echo "$case: exit $code; $seen"
  case $case in
    once)
      [ $code -eq 0 ] && grep -q '^PASS$' "$work/$case.out" &&
        grep -q 'did not start, trying again: openbox has ended, never ran its start command; .*stand-in openbox: no start this time' "$work/$case.out" ||
        { echo "FAIL: a first start that fails was not tried again and passed"; status=1; } ;;
    always)
      [ $code -eq 1 ] &&
        grep -q 'FAIL: the window manager did not start, twice .*first openbox has ended, never ran its start command; .*stand-in openbox: no start this time.*then openbox has ended' "$work/$case.out" ||
        { echo "FAIL: a window manager that never starts did not fail with what each start showed"; status=1; } ;;
  esac
  [ $status -eq 0 ] || { cat "$work/$case.out"; exit 1; }
done
echo "PASS"
