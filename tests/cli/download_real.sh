#!/usr/bin/env bash
# The headless mode with --net real: the app downloads a group's archive (made
# with zip) from a python3 web server on 127.0.0.1 and unpacks it; a missing
# archive ends with the error message. The server stops itself.
set -u
bin=$1
tmp=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/site/good/part1" "$tmp/site/missing"
# Every song of the first group, from the app's own catalogue.
songs=$(printf 'frames 1\ndump\n' | "$bin" --headless --script /dev/stdin |
  jq -r '.globals as $g | range($g.songer_i_start[0]; $g.songer_i_end[0]) | $g.song_audio_path[.]')
[ -n "$songs" ] || { echo "no catalogue from $bin"; exit 1; }
for s in $songs; do cp "$(dirname "$0")/../fixtures/two_seconds.ogg" "$tmp/site/good/part1/$s"; done
# Stored padding, which is no song and is not unpacked, brings the archive to the
# group's expected size.
head -c 31312523 /dev/zero >"$tmp/site/good/part1/pad.bin"
(cd "$tmp/site/good" && zip -q -0 -r part1.zip part1 && rm -r part1)

timeout 120 python3 -u -m http.server --bind 127.0.0.1 --directory "$tmp/site" 0 >"$tmp/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$tmp/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the test server did not start:"; cat "$tmp/server.log"; exit 1; }

start='online 1
frames 161
tap 300 400
frames 60
tap 360 396
expect main.downloading 1'

cat >"$tmp/good.script" <<SCRIPT
$start
wait scene_restarts 1 60
expect main.state "main"
expect main.downloading 0
expect platform.messages []
expect workdir_files.part1/001.ogg $(stat -c %s "$(dirname "$0")/../fixtures/two_seconds.ogg")
expect platform.http [{"id": 1, "url": "http://127.0.0.1:$port/good/part1.zip", "file": "part1.zip", "from": 0, "cancelled": false}]
dump
SCRIPT
timeout 90 "$bin" --headless --net real --server "http://127.0.0.1:$port/good/" --script "$tmp/good.script" \
  >"$tmp/good.out" 2>"$tmp/err" || { echo "good archive:"; cat "$tmp/err"; exit 1; }
python3 - "$tmp/good.out" <<'PY' || exit 1
import json, sys
files = json.loads(open(sys.argv[1]).read())["workdir_files"]
bad = [f for f in files if f.startswith("part1.zip") or f.endswith(".unpack") or ".." in f or f == "part1/pad.bin"]
if bad or "part1/001.ogg" not in files:
    sys.exit("unexpected files after the download: %s" % sorted(files))
PY

cat >"$tmp/missing.script" <<SCRIPT
$start
wait platform.messages ["خطا في التنزيل"] 60
frames 1
expect main.state "main"
expect main.downloading 0
SCRIPT
timeout 90 "$bin" --headless --net real --server "http://127.0.0.1:$port/missing/" --script "$tmp/missing.script" \
  >/dev/null 2>"$tmp/err" || { echo "missing archive:"; cat "$tmp/err"; exit 1; }

# A wait that never comes true ends with status 1 and says why.
printf 'frames 1\nwait main.downloading 1 0.2\n' >"$tmp/never.script"
timeout 30 "$bin" --headless --net real --script "$tmp/never.script" >/dev/null 2>"$tmp/err"
status=$?
[ "$status" = 1 ] && grep -q 'after 0.2 s' "$tmp/err" || { echo "wait time-out: status $status"; cat "$tmp/err"; exit 1; }
echo "ok: downloaded and unpacked from 127.0.0.1:$port; a missing archive reports the error"
