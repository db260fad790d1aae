#!/usr/bin/env bash
# Odd command lines and scripts: every number is read strictly within its range,
# file commands stay inside the working directory, and a script that cannot be
# used is refused with exit 2 and a message saying why; nothing hangs or aborts.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
echo "frames 1" >one.script
failures=0

# expect STATUS TEXT COMMAND...: the exit status, and a text standard error must hold.
expect() {
  local want=$1 text=$2
  shift 2
  timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$@" >out 2>err </dev/null
  local status=$?
  if [ "$status" -ne "$want" ] || { [ -n "$text" ] && ! grep -qF -- "$text" err; }; then
    echo "FAIL ($*): exit $status, expected $want with '$text':"
    sed 's/^/  /' err | head -5
    failures=$((failures + 1))
  fi
}

# The command line.
while IFS='|' read -r text args; do
  # shellcheck disable=SC2086
  expect 2 "$text" "$bin" $args
done <<'CASES'
--frames needs a whole number|--frames 1e30
--frames needs a whole number|--frames -1
--frames needs a whole number|--frames 2.5
--frames needs a whole number|--frames 99999999999999999999
--now needs seconds|--headless --script one.script --now nan
--now needs seconds|--headless --script one.script --now inf
--now needs seconds|--headless --script one.script --now -1
--now needs seconds|--headless --script one.script --now 253402300800
--now needs seconds|--headless --script one.script --now 1e9
--script needs --headless|--script one.script
--online applies to --headless only|--online 1
--frames applies to the window only|--headless --script one.script --frames 5
--import applies to the window only|--headless --script one.script --import one.script
--import needs a value|--import
the script ./missing.script|--headless --script ./missing.script
is a folder|--headless --script .
larger than 4 MiB|--headless --script /dev/zero
CASES

# Scripts: each case's script is one line, refused as line 2 after a first frame.
# Paths that escape lead into $tmp/case only, never to the rest of the system.
mkdir -p case/work
touch case/victim
while IFS='|' read -r text line; do
  printf 'frames 1\n%s\n' "${line//@/$tmp/case}" >case.script
  expect 2 "line 2: ${text//@/$tmp/case}" "$bin" --headless --script case.script --workdir case/work
done <<'CASES'
out of range (0 to 10000000): 3000000000|frames 3000000000
not a count: 1e3|frames 1e3
not a count: -5|frames -5
out of range (0 to 1073741824): 5000000000|file-put x 5000000000
not a number: nan|audio-pos nan
out of range (0 to 10000000): -3|audio-length -3
out of range (-100000 to 100000): 1e30|tap 1e30 10
clock takes +SECONDS|clock +-100
clock takes +SECONDS|clock -100
not a number: 1e400|clock +1e400
not a whole number: 1.5|sdk-set consent_status 1.5
not a path inside the working directory: @/escaped|file-put @/escaped 1
not a path inside the working directory: ../escaped|file-put ../escaped 1
not a path inside the working directory: a/../../escaped|file-put a/../../escaped 1
not a path inside the working directory: @/victim|file-rm @/victim
not a path inside the working directory: ../victim|file-rm ../victim
drop needs a path|drop
expected value nests deeper than 64|expect frame [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]
CASES
left=$(cd case && find . -mindepth 1 -maxdepth 1 ! -name work ! -name victim)
[ -z "$left" ] && [ -e case/victim ] || {
  echo "FAIL: a file command reached outside the working directory (new: '$left', victim kept: $([ -e case/victim ] && echo yes || echo no))"
  failures=$((failures + 1)); }

# A link inside the working directory that leads out of it: nothing written there.
mkdir -p work outside
ln -s "$tmp/outside" work/out
printf 'file-put out/escaped 1\n' >link.script
expect 2 "line 1: leads outside the working directory: out/escaped" "$bin" --headless --script link.script --workdir work
printf 'file-rm out\n' >link.script
expect 2 "line 1: leads outside the working directory: out" "$bin" --headless --script link.script --workdir work
[ -z "$(ls outside)" ] || { echo "FAIL: file-put wrote through a link: $(ls outside)"; failures=$((failures + 1)); }
[ -L work/out ] || { echo "FAIL: file-rm removed the link"; failures=$((failures + 1)); }

# Paths inside are fine; file-rm of an absent file is no error.
printf 'file-put sub/dir/file 70000\nfile-rm gone\nfile-put ./x 0\n' >inside.script
expect 0 "" "$bin" --headless --script inside.script --workdir work
[ "$(stat -c %s work/sub/dir/file 2>/dev/null)" = 70000 ] || {
  echo "FAIL: file-put inside the working directory"; failures=$((failures + 1)); }

# A script just over the size limit, and a named pipe nobody writes to (opening it
# must not wait for a writer).
head -c $((4 * 1024 * 1024 + 1)) /dev/zero | tr '\0' '#' >big.script
expect 2 "larger than 4 MiB" "$bin" --headless --script big.script
mkfifo pipe.script
expect 0 "" "$bin" --headless --script pipe.script

# A script from a pipe is read as a file would be.
expect 1 "line 2: frame is 1, expected 2" bash -c "printf 'frames 1\nexpect frame 2\n' | \"\$0\" --headless --script /dev/stdin" "$bin"

# A byte-order mark before the first command is skipped.
printf '\xef\xbb\xbfframes 2\nexpect frame 2\n' >bom.script
expect 0 "" "$bin" --headless --script bom.script

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "ok: every odd command line and script refused as expected"
