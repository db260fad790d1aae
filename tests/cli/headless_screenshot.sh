#!/usr/bin/env bash
# The headless mode renders screenshots with the real renderer and prints nothing
# but what dump asks for.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/shots.script" <<SCRIPT
frames 162
screenshot $tmp/menu.png
tap 300 400
screenshot $tmp/all.png
SCRIPT
timeout 60 "$bin" --headless --script "$tmp/shots.script" >"$tmp/out" 2>"$tmp/err" || {
  echo "headless run failed:"; cat "$tmp/err"; exit 1; }
[ -s "$tmp/out" ] && { echo "unexpected output:"; cat "$tmp/out"; exit 1; }
for shot in menu all; do
  size=$(identify -format '%wx%h' "$tmp/$shot.png" 2>/dev/null)
  [ "$size" = "720x1280" ] || { echo "$shot.png is '$size', expected 720x1280"; exit 1; }
  colours=$(convert "$tmp/$shot.png" -format '%k' info:)
  [ "$colours" -gt 100 ] || { echo "$shot.png looks blank ($colours colours)"; exit 1; }
done
# The two screens differ: the tap opened the all-songs screen.
diff_pixels=$(compare -metric AE "$tmp/menu.png" "$tmp/all.png" null: 2>&1 || true)
[ "${diff_pixels%% *}" -gt 10000 ] || { echo "the screenshots barely differ ($diff_pixels)"; exit 1; }
echo "ok: two screenshots, $diff_pixels pixels apart"
