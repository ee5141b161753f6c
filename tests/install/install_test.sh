#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game
# headless for a few frames with a screenshot, from a folder holding a decoy
# assets/ and through $PATH, so only the installed tree can satisfy it.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }

for f in bin/quillon bin/quillon-server share/quillon/server/zones.json share/quillon/ui/emblem.svg \
         share/applications/quillon.desktop share/icons/hicolor/scalable/apps/quillon.svg; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/quillon" ] || fail "bin/quillon is not executable"
[ ! -e "$prefix/share/quillon/desktop" ] || fail "the desktop entry went into the game's data too"
grep -q '^Exec=quillon$' "$prefix/share/applications/quillon.desktop" || fail "desktop entry: Exec"
grep -q '^Icon=quillon$' "$prefix/share/applications/quillon.desktop" || fail "desktop entry: Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/quillon.desktop" || fail "desktop entry is not valid"
fi

# The installed server takes the installed zones.json, not the one of the
# source tree it was built from (which may be gone, or edited since).
"$prefix/bin/quillon-server" --help >"$work/server-help.txt" 2>&1 || fail "quillon-server --help failed"
grep -qx " *default: $prefix/share/quillon/server/zones.json (in the installed data folder)" \
  "$work/server-help.txt" || fail "the installed server does not use the installed zones.json: $(grep default: "$work/server-help.txt")"

mkdir -p "$work/elsewhere/assets"
cd "$work/elsewhere"
PATH=$prefix/bin:$PATH quillon --headless --frames 3 --scene gallery --screenshot "$work/shot.png" \
  --config-dir "$work/config" --data-dir "$work/data" >"$work/game.log" 2>&1
code=$?
cat "$work/game.log"
[ $code -eq 0 ] || fail "the installed game exited with $code"
grep -qx "\[info\] Assets: $prefix/share/quillon" "$work/game.log" ||
  fail "the installed game did not use the installed assets"
grep -q "^\[error\]" "$work/game.log" && fail "the installed game logged errors"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "no PNG was written"
echo "PASS"
