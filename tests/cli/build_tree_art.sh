#!/usr/bin/env bash
# A build tree outside the source tree runs as is: the build folder carries the
# art beside the executable. The binary and what its build folder holds next to it
# are moved to a folder with no source tree above, and must draw exactly what the
# binary draws in place.
set -u
bin=$(realpath "$1")
build=$(dirname "$bin")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/elsewhere"
cp "$bin" "$tmp/elsewhere/murattal"
[ -e "$build/assets" ] && cp -P -R "$build/assets" "$tmp/elsewhere/assets"
cat >"$tmp/menu.script" <<SCRIPT
frames 162
screenshot \$SHOT
SCRIPT
for side in "$bin" "$tmp/elsewhere/murattal"; do
  name=$([ "$side" = "$bin" ] && echo in-place || echo elsewhere)
  sed "s|\$SHOT|$tmp/$name.png|" "$tmp/menu.script" >"$tmp/$name.script"
  (cd / && timeout 60 "$side" --headless --script "$tmp/$name.script") 2>"$tmp/$name.err" || {
    echo "$name run failed:"; cat "$tmp/$name.err"; exit 1; }
done
difference=$(compare -metric AE "$tmp/in-place.png" "$tmp/elsewhere.png" null: 2>&1)
[ "${difference%% *}" = 0 ] || { echo "the moved build draws another picture ($difference pixels differ)"; exit 1; }
# The picture holds art: the main menu's backdrop and buttons give many colours.
colours=$(convert "$tmp/elsewhere.png" -format '%k' info:)
[ "$colours" -gt 100 ] || { echo "the picture is art-less ($colours colours)"; exit 1; }
echo "ok: the moved build draws the same $colours-colour main menu"
