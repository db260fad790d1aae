#!/usr/bin/env bash
# Drives the real window under a virtual X display with xdotool, as a user would:
# from the main menu to the all-songs list, onto the row of a real recitation,
# which plays on the player, and back to the main menu. Sound goes to SDL's disk
# driver, so the test can tell that the recitation was really heard; the last
# picture is held against the headless mode's main menu.
# $1 is the murattal binary.
set -u
bin=${1:?usage: window_player.sh path/to/murattal}
for tool in xvfb-run xdotool xprop import convert compare espeak-ng oggenc od timeout; do
  command -v "$tool" >/dev/null || { echo "window_player: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/work/part1"
export XDG_CACHE_HOME="$tmp/cache"
# A real recitation of the first song: its sura's name, spoken, a few seconds long.
espeak-ng -v ar -s 90 -w "$tmp/voice.wav" "سورة الفاتحة. بسم الله الرحمن الرحيم" 2>/dev/null
oggenc -Q -o "$tmp/work/part1/001.ogg" "$tmp/voice.wav" || { echo "window_player: oggenc failed" >&2; exit 1; }

timeout 150 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  bin=$1 tmp=$2 lib=$3
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound.raw" \
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$bin" --frames 6000 --workdir "$tmp/work" >"$tmp/app.log" 2>&1 &
  app=$!
  source "$lib"
  window_of "$app" window_player || { kill "$app"; exit 3; }
  play_first_row "$tmp/work" window_player || { kill "$app"; exit 4; }
  sleep 3
  import -window "$WINDOW" "$tmp/player.png"
  title_of "$WINDOW" >"$tmp/title_player"
  tap 67 110               # the player back to the list
  sleep 0.6
  tap 67 50                # the list back to the main menu
  sleep 0.6
  xdotool mousemove --window "$WINDOW" 1 1
  sleep 1
  import -window "$WINDOW" "$tmp/main.png"
  title_of "$WINDOW" >"$tmp/title_menu"
  kill "$app"
  wait "$app" 2>/dev/null
  exit 0
' bash "$bin" "$tmp" "$(dirname "$0")/lib/xwindow.sh"
status=$?

keep=${TMPDIR:-/tmp}/murattal_window_player
fail() {
  echo "window_player: $1" >&2
  [ -f "$tmp/app.log" ] && sed 's/^/  app: /' "$tmp/app.log" | tail -20 >&2
  mkdir -p "$keep" && cp "$tmp"/*.png "$keep"/ 2>/dev/null && echo "window_player: screenshots kept in $keep" >&2
  exit 1
}

[ "$status" -eq 0 ] || fail "the run ended with status $status"
# The play was recorded by the row: a timestamp in the recently played table and
# one play in the most played table.
grep -Eq '\["part1/001\.ogg",1[0-9]{9}(\.[0-9]+)?,0(\.0)?\]' "$tmp/work/history.file" 2>/dev/null ||
  fail "the recently played table has no play of part1/001.ogg: $(cat "$tmp/work/history.file" 2>/dev/null | head -c 300)"
# The recitation was heard: the sound written by the disk driver is not all silence.
[ -s "$tmp/sound.raw" ] || fail "no sound was written"
loud=$(od -An -v -t d2 -w2 "$tmp/sound.raw" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 1000) n++ } END { print n + 0 }')
[ "$loud" -gt 1000 ] || fail "the recitation was not heard ($loud loud samples)"
# The desktop's title names the sura while it is on the player, in logical order.
[ "$(cat "$tmp/title_player")" = "murattal — الفاتحة" ] || fail "the title on the player was '$(cat "$tmp/title_player")'"
[ "$(cat "$tmp/title_menu")" = "murattal" ] || fail "the title on the main menu was '$(cat "$tmp/title_menu")'"
# Back on the main menu: the last picture, scaled to the canvas, is much nearer the
# headless mode's main menu than its all-songs list.
cat >"$tmp/screens.script" <<SCRIPT
frames 162
screenshot $tmp/ref_menu.png
tap 300 400
frames 30
screenshot $tmp/ref_list.png
SCRIPT
timeout 60 "$bin" --headless --script "$tmp/screens.script" 2>"$tmp/headless.log" ||
  fail "the headless mode drew no main menu: $(head -3 "$tmp/headless.log")"
source "$(dirname "$0")/lib/xwindow.sh"
nearer "$tmp/main.png" "$tmp/ref_menu.png" "$tmp/ref_list.png" ||
  fail "the window did not come back to the main menu (distance to the menu '$NEAR_DISTANCE', to the list '$FAR_DISTANCE')"
echo "window_player: ok ($loud loud samples; back on the main menu, distance $NEAR_DISTANCE against $FAR_DISTANCE)"
