#!/usr/bin/env bash
# The real window's media controls on a private session bus, driven by the
# clients a desktop uses: playerctl for status, metadata, play-pause, position,
# loop and next, busctl for the rate, Raise and Quit. Without a bus the app says
# so once and runs as before.
# $1 is the murattal binary.
set -u
bin=${1:?usage: window_mpris.sh path/to/murattal}
for tool in xvfb-run xdotool dbus-daemon playerctl busctl sox oggenc timeout; do
  command -v "$tool" >/dev/null || { echo "window_mpris: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
bus_pid=""
trap '[ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() {
  echo "window_mpris: $1" >&2
  [ -f "$tmp/app.log" ] && sed 's/^/  app: /' "$tmp/app.log" | tail -20 >&2
  exit 1
}

# No session bus: one line on standard error, and the window runs its frames.
timeout 60 xvfb-run -a -s "-screen 0 720x1280x24" env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus \
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
  "$bin" --frames 30 --workdir "$tmp/nobus" >"$tmp/nobus.log" 2>&1 || fail "without a bus the app failed: $(head -5 "$tmp/nobus.log")"
[ "$(grep -c 'no media controls' "$tmp/nobus.log")" -eq 1 ] ||
  fail "without a bus the app should say so once: $(cat "$tmp/nobus.log")"

mkdir -p "$tmp/work/part1" "$tmp/cache"
export XDG_CACHE_HOME="$tmp/cache"
for stem in 001 093; do
  sox -n -r 22050 -c 1 -b 16 -e signed-integer "$tmp/$stem.wav" synth 90 sine 440 vol 0.2 || fail "sox failed"
  oggenc -Q -o "$tmp/work/part1/$stem.ogg" "$tmp/$stem.wav" || fail "oggenc failed"
done

read -r address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
[ -n "$address" ] && [ -n "$bus_pid" ] || fail "no private session bus"
export DBUS_SESSION_BUS_ADDRESS=$address

timeout 150 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
  bin=$1 tmp=$2 lib=$3
  SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$bin" --frames 20000 --workdir "$tmp/work" >"$tmp/app.log" 2>&1 &
  app=$!
  source "$lib"
  window_of "$app" window_mpris || { kill "$app"; exit 3; }
  player() { playerctl -p murattal "$@" 2>&1; }
  # until(COMMAND... = TEXT): asks up to 5 s until the answer is TEXT.
  until_says() {
    local want=$1; shift
    for _ in $(seq 50); do [ "$("$@")" = "$want" ] && return 0; sleep 0.1; done
    echo "window_mpris: \"$*\" says \"$("$@")\", expected \"$want\"" >&2
    return 1
  }
  rate() { busctl --user get-property org.mpris.MediaPlayer2.murattal /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player Rate; }
  check() {
    until_says "Stopped" player status || return 1
    for _ in $(seq 60); do
      tap 300 400
      sleep 0.6
      [ "$(player status)" = "Playing" ] && break
      sleep 0.4
    done
    until_says "Playing" player status || return 1
    until_says "الفاتحة" player metadata title || return 1
    until_says "مجموعة السور الاولى" player metadata artist || return 1
    until_says "'"'"'/org/murattal/song/0'"'"'" player metadata mpris:trackid || return 1
    until_says "90000000" player metadata mpris:length || return 1
    art=$(player metadata mpris:artUrl)
    case $art in file://*) ;; *) echo "window_mpris: no picture: $art" >&2; return 1 ;; esac
    file "${art#file://}" 2>/dev/null | grep -q "PNG image" || { echo "window_mpris: $art is no PNG" >&2; return 1; }
    # The window is not focused: the desktop reaches the player over the bus alone.
    xdotool mousemove 0 0
    player play-pause; until_says "Paused" player status || return 1
    # Paused, so the position stays where it was put however slow the machine.
    player position 40
    until_says "40" bash -c "playerctl -p murattal position | cut -d. -f1" || return 1
    player play-pause; until_says "Playing" player status || return 1
    player loop Track; until_says "Track" player loop || return 1
    busctl --user set-property org.mpris.MediaPlayer2.murattal /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player Rate d 1.5
    until_says "d 1.5" rate || return 1
    player next; until_says "الضحى" player metadata title || return 1
    busctl --user call org.mpris.MediaPlayer2.murattal /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 Raise || return 1
    player stop; until_says "Stopped" player status || return 1
    busctl --user call org.mpris.MediaPlayer2.murattal /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 Quit || return 1
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
    echo "window_mpris: Quit did not close the app" >&2
    return 1
  }
  check; status=$?
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  exit $status
' bash "$bin" "$tmp" "$(dirname "$0")/lib/xwindow.sh" || fail "the media controls did not answer as the player"
grep -q "no media controls" "$tmp/app.log" && fail "with a bus the app said it had none"
echo "window_mpris: ok"
