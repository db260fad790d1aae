#!/usr/bin/env bash
# The app killed outright at a random point of a download (the transfer or the
# unpacking), then started again and tapped: each round ends with the group
# whole, every song the server's, no partial or temporary file left, and the
# second run fetching at most what the first had not (plus 1 %). lighttpd on
# 127.0.0.1 serves the archive behind the cut proxy, which slows it so a kill
# lands inside the transfer. The last line sums the rounds up.
#
#   ROUNDS        rounds (default 3)
#   KILL_ARCHIVE  an archive holding every song of KILL_GROUP (default: one made
#                 here from the test recording for the first group)
#   KILL_GROUP    0, 1 or 2 (default 0)
#   KILL_SECONDS  how long the proxy takes over the archive (default 2)
#
# Usage: download_kill.sh /path/to/murattal
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
rounds=${ROUNDS:-3}
group=${KILL_GROUP:-0}
seconds=${KILL_SECONDS:-2}
folder=part$(( group + 1 ))
tmp=$(mktemp -d)
source "$here/../../tools/demo-server"
source "$here/lib/cut_proxy.sh"
cleanup() { cut_proxy_stop; demo_server_stop; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "download_kill: $*" >&2; exit 1; }

catalogue=$(printf 'frames 1\ndump\n' | "$bin" --headless --script /dev/stdin)
songs=$(jq -r --argjson a "$group" '.globals as $g | range($g.songer_i_start[$a]; $g.songer_i_end[$a]) |
  $g.song_audio_path[.]' <<<"$catalogue")
expected=$(jq --argjson a "$group" '.globals.fileSize[$a]' <<<"$catalogue")
[ -n "$songs" ] && [ -n "$expected" ] || fail "no catalogue from $bin"
mkdir -p "$tmp/src/$folder" "$tmp/site"
if [ -n "${KILL_ARCHIVE:-}" ]; then
  ln -s "$(readlink -f "$KILL_ARCHIVE")" "$tmp/site/$folder.zip"
  (cd "$tmp/src" && unzip -q "$tmp/site/$folder.zip" "$folder/*.ogg") || fail "cannot read $KILL_ARCHIVE"
else
  # Every song (the test recording, each one marked), stored, with padding that
  # is no song to bring the archive to the group's expected size.
  for s in $songs; do
    { cat "$here/../fixtures/two_seconds.ogg"; echo "$s"; } >"$tmp/src/$folder/$s"
  done
  head -c "$expected" /dev/zero >"$tmp/src/$folder/pad.bin"
  (cd "$tmp/src" && zip -q -0 -r "$tmp/site/$folder.zip" "$folder")
fi
size=$(stat -L -c %s "$tmp/site/$folder.zip")

demo_server_start "$tmp/site" || fail "lighttpd did not start"
# A few seconds for the archive, so a kill lands in the transfer or just after.
cut_proxy_start "$DEMO_SERVER_PORT" --rate "$(( size / seconds )),*" || fail "the proxy did not start"

# The storage screen's download of the group (a tap on a song row would play
# one the killed run had already unpacked), then until the download's restart.
script="online 1
frames 161
tap 175 1200
frames 30
tap 450 1000
tap 360 $(( 632 + 110 * group ))
tap 67 110
tap 100 1000
expect main.download_artist $group
wait scene_restarts 1 120
dump"
printf '%s\n' "$script" >"$tmp/download.script"

# The bytes of the archive the working folder holds: its partial file, or the
# whole archive left by a kill during the unpacking.
held() {
  if [ -f "$1/$folder.zip" ]; then stat -c %s "$1/$folder.zip"
  elif [ -f "$1/$folder.zip.part" ] && [ -f "$1/$folder.zip.resume" ]; then stat -c %s "$1/$folder.zip.part"
  else echo 0; fi
}

worst=0

for (( r = 1; r <= rounds; r++ )); do
  wd=$tmp/wd$r
  mkdir -p "$wd"
  # The request goes out within a second of the start; the kill comes during
  # the transfer or the unpacking, or just after.
  delay=$(awk -v s="$RANDOM" -v t="$seconds" 'BEGIN { srand(s); printf "%.2f", 0.3 + (t + 1.5) * rand() }')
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
  for s in $songs; do [ -f "$wd/$folder/$s" ] || whole=0; done
  # Killed after the unpacking had ended: nothing is left to do.
  if [ "$whole" -eq 0 ]; then
    timeout 180 "$bin" --headless --net real --server "$CUT_PROXY_URL" --workdir "$wd" \
      --script "$tmp/download.script" >"$tmp/out" 2>"$tmp/err2" ||
      fail "round $r (killed after $delay s): the second run failed: $(cat "$tmp/err2")"
  else
    missing=0
  fi
  after=$(cut_proxy_count)
  fetched=$(( after - middle ))
  for s in $songs; do
    cmp -s "$tmp/src/$folder/$s" "$wd/$folder/$s" || fail "round $r: $folder/$s is not the server's"
  done
  left=$(cd "$wd" && find . -name '*.unpack' -o -name "$folder.zip*" -o -name 'pad.bin' | tr '\n' ' ')
  [ -z "$left" ] || fail "round $r: left behind: $left"
  # What was missing, 1 % more, and the headers of a few answers.
  allowed=$(( missing + missing / 100 + 4096 ))
  [ "$fetched" -le "$allowed" ] ||
    fail "round $r (killed after $delay s): fetched $fetched bytes, $missing were missing"
  echo "ok   round $r: killed after $delay s ($(( middle - before )) bytes fetched), then $fetched of $missing missing"
  [ "$missing" -gt 0 ] && worst=$(awk -v w="$worst" -v f="$fetched" -v m="$missing" 'BEGIN { r = f / m; printf "%.6f\n", (r > w ? r : w) }')
  rm -rf "$wd"
done
echo "download_kill: $rounds rounds, each group whole; fetched at most $worst times what was missing"
