#!/usr/bin/env bash
# The real window under a virtual X display imports a group archive named with
# --import, made here with Info-ZIP's zip in a folder with a space in its name:
# the worker unpacks every song of the group, the file stays as it was, and the
# window shows the message naming the group, as the headless mode draws it. A
# named pipe given instead is refused with its line and never waited on.
# $1 is the murattal binary.
set -u
bin=${1:?usage: window_import.sh path/to/murattal}
for tool in xvfb-run xdotool import convert compare zip md5sum mkfifo timeout; do
  command -v "$tool" >/dev/null || { echo "window_import: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME="$tmp/cache"
src="$tmp/my files"
mkdir -p "$src/part1" "$tmp/work" "$tmp/work2"
# Every song of the first group, and stored padding up to its expected size.
songs="001 093 094 095 097 099 100 101 102 103 104 105 106 107 108 109 110 111 112 113 114"
for s in $songs; do head -c $((3000 + 10#$s)) /dev/urandom >"$src/part1/$s.ogg"; done
head -c 31400000 /dev/zero >"$src/part1/padding.bin"
archive="$src/part1 archive.zip"
(cd "$src" && zip -q -0 -r "part1 archive.zip" part1) || { echo "window_import: zip failed" >&2; exit 1; }
before=$(md5sum <"$archive"; stat -c '%s %Y %i' "$archive")
mkfifo "$tmp/pipe.zip"

timeout 170 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  bin=$1 tmp=$2 lib=$3 archive=$4 songs=$5
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$bin" --frames 100000 --workdir "$tmp/work" --import "$archive" >"$tmp/app.log" 2>&1 &
  app=$!
  source "$lib"
  window_of "$app" window_import || { kill "$app"; exit 3; }
  done=""
  for _ in $(seq 600); do
    done=1
    for s in $songs; do [ -f "$tmp/work/part1/$s.ogg" ] || { done=""; break; }; done
    [ -n "$done" ] && break
    sleep 0.1
  done
  [ -n "$done" ] || { echo "window_import: the songs never appeared" >&2; kill "$app"; exit 4; }
  sleep 2  # the restart and the message
  xdotool mousemove --window "$WINDOW" 1 1
  sleep 1
  import -window "$WINDOW" "$tmp/window.png"
  kill "$app"
  wait "$app" 2>/dev/null
  # A pipe nobody writes: refused at once, and the window closes after its frames.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    timeout 60 "$bin" --frames 400 --workdir "$tmp/work2" --import "$tmp/pipe.zip" >"$tmp/pipe.log" 2>&1
  echo $? >"$tmp/pipe.status"
  exit 0
' bash "$bin" "$tmp" "$(dirname "$0")/lib/xwindow.sh" "$archive" "$songs"
status=$?

keep=${TMPDIR:-/tmp}/murattal_window_import
fail() {
  echo "window_import: $1" >&2
  for log in app pipe; do [ -f "$tmp/$log.log" ] && sed "s/^/  $log: /" "$tmp/$log.log" | tail -20 >&2; done
  mkdir -p "$keep" && cp "$tmp"/*.png "$keep"/ 2>/dev/null && echo "window_import: screenshots kept in $keep" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "the run ended with status $status"
for s in $songs; do
  cmp -s "$src/part1/$s.ogg" "$tmp/work/part1/$s.ogg" || fail "part1/$s.ogg is not the archive's"
done
[ ! -e "$tmp/work/part1/padding.bin" ] || fail "a file that is no song was unpacked"
[ "$(md5sum <"$archive"; stat -c '%s %Y %i' "$archive")" = "$before" ] || fail "the imported file changed"
[ "$(cat "$tmp/pipe.status")" = 0 ] || fail "the window given a pipe ended with status $(cat "$tmp/pipe.status")"
grep -q "murattal: cannot import $tmp/pipe.zip: not a regular file" "$tmp/pipe.log" ||
  fail "the pipe's refusal was not said"
ls "$tmp/work2/part1" >/dev/null 2>&1 && fail "the pipe wrote a group's folder"

# The window's last picture, scaled to the canvas, is much nearer the headless
# mode's main menu with the import's message than without it.
cat >"$tmp/screens.script" <<SCRIPT
frames 162
screenshot $tmp/ref_menu.png
drop $archive
frames 30
screenshot $tmp/ref_imported.png
SCRIPT
timeout 60 "$bin" --headless --script "$tmp/screens.script" 2>"$tmp/headless.log" ||
  fail "the headless mode drew no import: $(head -3 "$tmp/headless.log")"
source "$(dirname "$0")/lib/xwindow.sh"
nearer "$tmp/window.png" "$tmp/ref_imported.png" "$tmp/ref_menu.png" ||
  fail "the window shows no import message (distance to it '$NEAR_DISTANCE', to the bare menu '$FAR_DISTANCE')"
echo "window_import: ok (every song unpacked, the file unchanged, the message shown: distance $NEAR_DISTANCE against $FAR_DISTANCE)"
