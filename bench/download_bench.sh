#!/usr/bin/env bash
# The download and the unpacking of the largest demo archive (part3.zip), each
# against a reference doing the same work in the same run, alternating, the median
# of BENCH_ROUNDS rounds (default 5):
#
#   download   the app's real HTTP client (--net real) against the curl command
#              line, both fetching the file from the same lighttpd on 127.0.0.1.
#              Both are timed by the server: from the request to the last byte
#              sent, as its access log says, so start-up and unpacking do not count.
#   unpack     the app's unpacking against Info-ZIP unzip into an empty folder. The
#              app's time is that of a run handed the archive (simulated HTTP) less
#              that of the same run handed a same-size file that is no archive.
#   *_rss      the app's peak memory during each, against its peak when idle, and
#              how far above the idle peak it is, against the 64 MB allowed.
#
# Usage: download_bench.sh /path/to/murattal
set -euo pipefail
bin=$(readlink -f "${1:?usage: download_bench.sh /path/to/murattal}")
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-5}
work=$(mktemp -d)
source "$root/tools/demo-server"
trap 'demo_server_stop; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

content=$("$root/tools/demo-content" ensure "$bin")
archive=$content/part3.zip
size=$(stat -c %s "$archive")
entries=$(unzip -Z1 "$archive" | grep -c -v '/$')

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
report() { echo "bench $1 ours=$2 ref=$3 ratio=$(ratio "$2" "$3")"; }

# A fresh working folder in which group 2 (part3) is the selected group, so the first
# row of the all-songs screen is one of its missing songs.
fresh_workdir() {
  rm -rf "$work/wd"
  mkdir -p "$work/wd"
  printf '[artist_i]\nvalue = 2\n' >"$work/wd/artist"
}

# Main menu, all songs (once its list has come to rest), a tap on the first
# (missing) row: the download starts.
nav='frames 161
tap 300 400
frames 60
tap 360 396
expect main.downloading 1'
printf '%s\n' "$nav" 'wait main.downloading 0 120' >"$work/download.script"
printf '%s\n' 'frames 161' 'tap 300 400' 'frames 300' >"$work/idle.script"
printf '%s\n' "$nav" 'frames 125' "http-finish 1 $archive" 'frames 2' \
  'expect main.downloading 0' >"$work/unpack.script"
head -c "$size" /dev/zero >"$work/junk.zip"
printf '%s\n' "$nav" 'frames 125' "http-finish 1 $work/junk.zip" 'frames 2' \
  'expect main.downloading 0' 'expect main.unpacking 0' >"$work/junk.script"

# run_app OUT_RSS SCRIPT ARGS...: seconds of wall time on stdout, peak RSS (kB) to OUT_RSS.
run_app() {
  local rss=$1 script=$2
  shift 2
  fresh_workdir
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f %M -o "$rss" "$bin" --headless --online 1 --workdir "$work/wd" \
    --script "$script" "$@" >/dev/null 2>"$work/app.err" ||
    { echo "download_bench: the app failed on $(basename "$script"):" >&2; cat "$work/app.err" >&2; return 1; }
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}

# The song files the app unpacked: every entry of the archive, nothing left over.
check_unpacked() {
  local got
  got=$(find "$work/wd/part3" -type f -name '*.ogg' 2>/dev/null | wc -l)
  [ "$got" -eq "$entries" ] || { echo "download_bench: $got of $entries songs unpacked" >&2; return 1; }
  [ ! -e "$work/wd/part3.zip" ] && [ ! -e "$work/wd/part3.zip.part" ] ||
    { echo "download_bench: the archive was left behind" >&2; return 1; }
}

# The server's time for its Nth request of the archive, in seconds, once logged.
served_seconds() {
  local n=$1 i
  for i in $(seq 1 100); do
    # whole lines only: the server may be writing the last one
    [ "$(tail -c 1 "$work/access.log" | od -An -c | tr -d ' ')" = '\n' ] &&
      [ "$(grep -c '^GET /part3.zip ' "$work/access.log")" -ge "$n" ] && break
    sleep 0.05
  done
  grep '^GET /part3.zip ' "$work/access.log" | awk -v n="$n" -v size="$size" 'NR == n {
      if ($4 != 200 || $5 != size) { print "download_bench: served " $0 > "/dev/stderr"; exit 1 }
      printf "%.4f\n", $6 / 1e6 }'
}

app_has_net=0
"$bin" --help 2>/dev/null | grep -q -- '--net' && app_has_net=1
[ "$app_has_net" -eq 1 ] ||
  echo "download_bench: this murattal has no --net option yet: the reference side only" >&2

: >"$work/access.log"
DEMO_SERVER_ACCESS_LOG=$work/access.log demo_server_start "$content"
url=${DEMO_SERVER_URL}part3.zip
logged=0
: >"$work/dl_ours" >"$work/dl_ref" >"$work/curl_wall"
: >"$work/rss_idle" >"$work/rss_dl" >"$work/rss_unpack" >"$work/rss_junk"
: >"$work/up_ours" >"$work/up_ref"

download_ref() {
  rm -f "$work/curl.zip"
  local t0 t1
  t0=$(date +%s.%N)
  curl -fsS -o "$work/curl.zip" "$url"
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/curl_wall"
  logged=$(( logged + 1 ))
  served_seconds "$logged" >>"$work/dl_ref"
  rm -f "$work/curl.zip"
}

download_ours() {
  run_app "$work/rss" "$work/download.script" --net real --server "$DEMO_SERVER_URL" >/dev/null
  cat "$work/rss" >>"$work/rss_dl"
  check_unpacked
  logged=$(( logged + 1 ))
  served_seconds "$logged" >>"$work/dl_ours"
}

unpack_ref() {
  rm -rf "$work/unzip"
  local t0 t1
  t0=$(date +%s.%N)
  unzip -q -o -d "$work/unzip" "$archive"
  t1=$(date +%s.%N)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }' >>"$work/up_ref"
  rm -rf "$work/unzip"
}

unpack_ours() {
  local with without
  with=$(run_app "$work/rss" "$work/unpack.script")
  cat "$work/rss" >>"$work/rss_unpack"
  check_unpacked
  without=$(run_app "$work/rss" "$work/junk.script")
  cat "$work/rss" >>"$work/rss_junk"
  awk -v a="$with" -v b="$without" 'BEGIN { printf "%.4f\n", a - b }' >>"$work/up_ours"
}

for (( r = 1; r <= rounds; r++ )); do
  if [ "$app_has_net" -eq 1 ]; then
    run_app "$work/rss" "$work/idle.script" >/dev/null
    cat "$work/rss" >>"$work/rss_idle"
    if (( r % 2 )); then download_ref; download_ours; unpack_ref; unpack_ours
    else download_ours; download_ref; unpack_ours; unpack_ref; fi
  else
    download_ref
    unpack_ref
  fi
done

mb=$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }')
echo "download_bench: $mb MB archive of $entries songs, $rounds rounds, medians" >&2
throughput() { awk -v s="$size" -v t="$1" 'BEGIN { printf "%.1f", (t > 0 ? s / 1e6 / t : 0) }'; }
ref_mbps=$(throughput "$(median <"$work/dl_ref")")
echo "download_bench: curl command line, wall time: $(median <"$work/curl_wall") s" >&2
ref_unpack=$(median <"$work/up_ref")
if [ "$app_has_net" -eq 1 ]; then
  report download_MBps "$(throughput "$(median <"$work/dl_ours")")" "$ref_mbps"
  report unpack_seconds "$(median <"$work/up_ours")" "$ref_unpack"
  idle=$(median <"$work/rss_idle")
  report download_peak_rss_kB "$(median <"$work/rss_dl")" "$idle"
  report unpack_peak_rss_kB "$(median <"$work/rss_unpack")" "$(median <"$work/rss_junk")"
  # The bound: at most 64 MB above the idle peak.
  over() { awk -v p="$1" -v i="$idle" 'BEGIN { printf "%.1f", (p - i) / 1024 }'; }
  report download_rss_over_idle_MB "$(over "$(median <"$work/rss_dl")")" 64
  report unpack_rss_over_idle_MB "$(over "$(median <"$work/rss_unpack")")" 64
else
  echo "bench download_MBps ours=n/a ref=$ref_mbps ratio=n/a"
  echo "bench unpack_seconds ours=n/a ref=$ref_unpack ratio=n/a"
fi
