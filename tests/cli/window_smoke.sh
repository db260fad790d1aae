#!/usr/bin/env bash
# Runs the real window under a virtual X display, takes a screenshot while the
# app draws, and fails when the app does not end cleanly or the picture is blank.
# $1 is the murattal binary.
set -u
bin=${1:?usage: window_smoke.sh path/to/murattal}
for tool in xvfb-run import convert timeout; do
  command -v "$tool" >/dev/null || { echo "window_smoke: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work"
export XDG_CACHE_HOME="$tmp/cache"  # rasterised art goes to the test's folder, not the user's

# libdbus, which SDL opens for the screen saver, keeps a buffer at exit that
# LeakSanitizer reports; the unit tests check our own frees under the dummy
# video driver instead.
timeout 120 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  bin=$1 tmp=$2
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$bin" --frames 600 --workdir "$tmp/work" >"$tmp/app.log" 2>&1 &
  app=$!
  sleep 4
  import -window root "$tmp/shot.png"
  for _ in $(seq 150); do kill -0 "$app" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$app" 2>/dev/null; then
    kill "$app"
    echo "window_smoke: the app did not finish its 600 frames in time" >&2
    exit 3
  fi
  wait "$app"
' bash "$bin" "$tmp"
status=$?

keep=${TMPDIR:-/tmp}/murattal_window_smoke.png
fail() {
  echo "window_smoke: $1" >&2
  [ -f "$tmp/app.log" ] && sed 's/^/  app: /' "$tmp/app.log" | tail -20 >&2
  [ -f "$tmp/shot.png" ] && cp "$tmp/shot.png" "$keep" && echo "window_smoke: screenshot kept at $keep" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "the app or the display ended with status $status"
[ -s "$tmp/shot.png" ] || fail "no screenshot was taken"
deviation=$(convert "$tmp/shot.png" -format '%[fx:standard_deviation]' info:) || fail "cannot read the screenshot"
colours=$(convert "$tmp/shot.png" -format '%k' info:) || fail "cannot read the screenshot"
# A blank or single-colour window has no spread and a handful of colours; the
# art, text and anti-aliased edges give thousands.
awk -v d="$deviation" 'BEGIN { exit !(d > 0.02) }' || fail "screenshot is blank (standard deviation $deviation)"
[ "$colours" -gt 64 ] || fail "screenshot has only $colours colours"
echo "window_smoke: ok (standard deviation $deviation, $colours colours)"
