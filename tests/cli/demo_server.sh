#!/usr/bin/env bash
# The demo content and its server, from outside: the catalogue read from the app,
# a one-track archive made by the same generator as tools/run, served on 127.0.0.1,
# fetched with curl and checked with unzip; the server gone after a stop and after
# its owner is killed outright. Usage: demo_server.sh /path/to/murattal
set -euo pipefail
bin=${1:?usage: demo_server.sh /path/to/murattal}
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
tmp=$(mktemp -d)
source "$tools/demo-server"
cleanup() { demo_server_stop; rm -rf "$tmp"; }
trap cleanup EXIT
fail() { echo "demo_server.sh: $*" >&2; exit 1; }

# gone PID PORT: the process has exited and nothing answers on the port.
gone() {
  local i
  for i in $(seq 1 60); do
    if ! kill -0 "$1" 2>/dev/null && ! (exec 3<>"/dev/tcp/127.0.0.1/$2") 2>/dev/null; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# The catalogue as the generator reads it: every song path once, in song order.
"$tools/demo-content" catalogue "$bin" >"$tmp/catalogue.tsv"
[ "$(wc -l <"$tmp/catalogue.tsv")" -eq 80 ] || fail "catalogue has $(wc -l <"$tmp/catalogue.tsv") songs, not 80"
for line in $'part1\t31312523\t001.ogg\tالفاتحة' $'part1\t31312523\t114.ogg\tالناس' \
            $'part2\t139715214\t052.ogg\tالطور' $'part3\t341989418\t060.ogg\tالممتحنة' \
            $'part3\t341989418\t042.ogg\tالشورئ'; do
  grep -qxF "$line" "$tmp/catalogue.tsv" || fail "catalogue lacks the line '$line'"
done
[ "$(cut -f1,3 "$tmp/catalogue.tsv" | sort -u | wc -l)" -eq 80 ] || fail "catalogue repeats a song path"

# A tiny archive: one short track (a two-letter name with a space) at its song path.
printf 'part1\t003.ogg\t6\tال عمران\n' | "$tools/demo-content" make "$tmp/www" 2>"$tmp/make.log" ||
  { cat "$tmp/make.log" >&2; fail "demo-content make failed"; }
[ "$(ls -A "$tmp/www")" = "part1.zip" ] || fail "make left more than the archive: $(ls -A "$tmp/www")"
entries=$(unzip -Z1 "$tmp/www/part1.zip")
[ "$entries" = "part1/003.ogg" ] || fail "archive entries are '$entries', not part1/003.ogg alone"
unzip -p "$tmp/www/part1.zip" part1/003.ogg >"$tmp/track.ogg"
info=$(ogginfo "$tmp/track.ogg") || fail "the track is not a valid Ogg file"
grep -q 'Vorbis' <<<"$info" || fail "the track is not Vorbis"
grep -q 'title=ال عمران' <<<"$info" || fail "the track is not titled with its sura's name"
grep -q 'Playback length: 0m:06' <<<"$info" || fail "the track is not 6 s long: $(grep Playback <<<"$info")"

# Two servers at once, each on a port of its own, both bound to 127.0.0.1 only.
demo_server_start "$tmp/www"
first_pid=$DEMO_SERVER_PID first_port=$DEMO_SERVER_PORT first_url=$DEMO_SERVER_URL
[[ $first_url == "http://127.0.0.1:$first_port/" ]] || fail "unexpected URL $first_url"
curl -fsS -o "$tmp/got.zip" "${first_url}part1.zip" || fail "curl could not fetch part1.zip"
cmp -s "$tmp/got.zip" "$tmp/www/part1.zip" || fail "the fetched archive differs from the served one"
unzip -tq "$tmp/got.zip" >/dev/null || fail "unzip -t rejects the fetched archive"
code=$(curl -s -o /dev/null -w '%{http_code}' "${first_url}part9.zip")
[ "$code" = 404 ] || fail "a missing archive answers $code, not 404"
# Listening sockets on the port, from the kernel's table: address 0100007F is 127.0.0.1.
listeners=$(awk -v port="$(printf ':%04X' "$first_port")" \
  '$4 == "0A" && substr($2, length($2) - 4) == port { print $2 }' /proc/net/tcp /proc/net/tcp6)
[ "$listeners" = "0100007F$(printf ':%04X' "$first_port")" ] ||
  fail "the server listens on '$listeners', not on 127.0.0.1 alone"

( source "$tools/demo-server"; demo_server_start "$tmp/www"
  echo "$DEMO_SERVER_PID $DEMO_SERVER_PORT" >"$tmp/second"; exec sleep 60 ) &
owner=$!
for _ in $(seq 1 100); do [ -s "$tmp/second" ] && break; sleep 0.05; done
read -r second_pid second_port <"$tmp/second" || fail "the second server did not start"
[ "$second_port" != "$first_port" ] || fail "two servers share port $first_port"
curl -fsS -o /dev/null "http://127.0.0.1:$second_port/part1.zip" || fail "the second server does not serve"

# Its owner killed outright: the server still goes.
kill -KILL "$owner"
wait "$owner" 2>/dev/null || true
gone "$second_pid" "$second_port" || fail "the server outlived its killed owner"

demo_server_stop
gone "$first_pid" "$first_port" || fail "the server still runs after demo_server_stop"
[ -z "$DEMO_SERVER_URL" ] || fail "demo_server_stop left DEMO_SERVER_URL set"
echo "demo_server.sh: ok"
