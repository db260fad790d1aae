#!/usr/bin/env bash
# The app killed outright at a random point of a download (the transfer or the
# unpacking), then started again and tapped: each round ends with the group
# whole, every song the server's, no partial or temporary file left, and the
# second run fetching at most what the first had not (plus 1 %). lighttpd on
# 127.0.0.1 serves the archive behind the cut proxy, which slows it so a kill
# lands inside the transfer. ROUNDS rounds (default 3; the benchmark runs 20).
#
# Usage: download_kill.sh /path/to/murattal
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
rounds=${ROUNDS:-3}
tmp=$(mktemp -d)
source "$here/../../tools/demo-server"
source "$here/lib/cut_proxy.sh"
cleanup() { cut_proxy_stop; demo_server_stop; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "download_kill: $*" >&2; exit 1; }

# The first group's archive: every song (the test recording), stored, with
# padding that is no song to bring it to the group's expected size.
songs=$(printf 'frames 1\ndump\n' | "$bin" --headless --script /dev/stdin |
  jq -r '.globals as $g | range($g.songer_i_start[0]; $g.songer_i_end[0]) | $g.song_audio_path[.]')
expected=$(printf 'frames 1\ndump\n' | "$bin" --headless --script /dev/stdin | jq '.globals.fileSize[0]')
[ -n "$songs" ] && [ -n "$expected" ] || fail "no catalogue from $bin"
mkdir -p "$tmp/src/part1" "$tmp/site"
for s in $songs; do
  # each song different, so a song from the wrong place of the archive shows
  { cat "$here/../fixtures/two_seconds.ogg"; echo "$s"; } >"$tmp/src/part1/$s"
done
head -c "$expected" /dev/zero >"$tmp/src/part1/pad.bin"
(cd "$tmp/src" && zip -q -0 -r "$tmp/site/part1.zip" part1)
size=$(stat -c %s "$tmp/site/part1.zip")

demo_server_start "$tmp/site" || fail "lighttpd did not start"
# About two seconds for the archive, so a kill lands in the transfer or just after.
cut_proxy_start "$DEMO_SERVER_PORT" --rate "$(( size / 2 )),*" || fail "the proxy did not start"

script='online 1
frames 161
tap 300 400
frames 60
tap 360 396
wait scene_restarts 1 60
dump'
printf '%s\n' "$script" >"$tmp/download.script"

# The bytes of the archive the working folder holds: its partial file, or the
# whole archive left by a kill during the unpacking.
held() {
  if [ -f "$1/part1.zip" ]; then stat -c %s "$1/part1.zip"
  elif [ -f "$1/part1.zip.part" ] && [ -f "$1/part1.zip.resume" ]; then stat -c %s "$1/part1.zip.part"
  else echo 0; fi
}

for (( r = 1; r <= rounds; r++ )); do
  wd=$tmp/wd$r
  mkdir -p "$wd"
  # The request goes out a quarter of a second after the start; the kill comes
  # within the next three seconds.
  delay=$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.3 + 3 * rand() }')
  before=$(cut_proxy_count)
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    "$bin" --headless --net real --server "$CUT_PROXY_URL" --workdir "$wd" --script "$tmp/download.script" \
    >/dev/null 2>"$tmp/err1" &
  app=$!
  sleep "$delay"
  kill -KILL "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  missing=$(( size - $(held "$wd") ))
  middle=$(cut_proxy_count)
  whole=1
  for s in $songs; do [ -f "$wd/part1/$s" ] || whole=0; done
  # Killed after the unpacking had ended: the tap would play the first song.
  if [ "$whole" -eq 0 ]; then
    timeout 120 "$bin" --headless --net real --server "$CUT_PROXY_URL" --workdir "$wd" \
      --script "$tmp/download.script" >"$tmp/out" 2>"$tmp/err2" ||
      fail "round $r (killed after $delay s): the second run failed: $(cat "$tmp/err2")"
  else
    missing=0
  fi
  after=$(cut_proxy_count)
  fetched=$(( after - middle ))
  for s in $songs; do
    cmp -s "$tmp/src/part1/$s" "$wd/part1/$s" || fail "round $r: part1/$s is not the server's"
  done
  left=$(cd "$wd" && find . -name '*.unpack' -o -name 'part1.zip*' -o -name 'pad.bin' | tr '\n' ' ')
  [ -z "$left" ] || fail "round $r: left behind: $left"
  # What was missing, 1 % more, and the headers of a few answers.
  allowed=$(( missing + missing / 100 + 4096 ))
  [ "$fetched" -le "$allowed" ] ||
    fail "round $r (killed after $delay s): fetched $fetched bytes, $missing were missing"
  echo "ok   round $r: killed after $delay s ($(( middle - before )) bytes fetched), then $fetched of $missing missing"
  rm -rf "$wd"
done
