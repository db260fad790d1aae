#!/usr/bin/env bash
# Without a display the window mode says so, points to --headless and fails.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$tmp" \
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  timeout 30 "$bin" --frames 3 --workdir "$tmp/data" >"$tmp/out" 2>"$tmp/err"
status=$?
if [ "$status" -eq 0 ]; then
  echo "expected a failure without a display, got exit 0"; exit 1
fi
if ! grep -q -- "--headless" "$tmp/err"; then
  echo "the message does not suggest --headless:"; cat "$tmp/err"; exit 1
fi
echo "ok: $(grep -- --headless "$tmp/err")"
