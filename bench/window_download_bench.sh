#!/usr/bin/env bash
# Frame gaps of the real window while it downloads and unpacks the largest demo
# archive (part3.zip) from the demo server on 127.0.0.1, under a virtual display:
# a tap opens the all-songs list of group 3, a tap on its first (grey) song starts
# the download, and the run ends once every song is on disk. The window loop
# reports its longest gaps through MURATTAL_FRAME_STATS. Prints the median over
# BENCH_ROUNDS runs (default 3) of the longest gap between frame starts with a
# download or unpacking running, against the 50 ms allowed, and the same for the
# other frames of the runs (after the first second), for context. One more run
# starts with an empty art cache, as a new user's first download does.
#
# Usage: window_download_bench.sh /path/to/murattal
set -euo pipefail
bin=$(readlink -f "${1:?usage: window_download_bench.sh /path/to/murattal}")
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-3}
for tool in xvfb-run xdotool unzip; do
  command -v "$tool" >/dev/null || { echo "window_download_bench: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
source "$root/tools/demo-server"
trap 'demo_server_stop; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

content=$("$root/tools/demo-content" ensure "$bin")
archive=$content/part3.zip
entries=$(unzip -Z1 "$archive" | grep -c -v '/$')
demo_server_start "$content"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() { echo "bench $1 ours=$2 ref=$3 ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.3f", a / b }')"; }

# One run of the window; its frame statistics go to $work/stats.N.json.
one_round() {
  local n=$1 cache=${2:-${XDG_CACHE_HOME:-}}
  rm -rf "$work/wd"
  mkdir -p "$work/wd"
  printf '[artist_i]\nvalue = 2\n' >"$work/wd/artist"  # group 3 is the selected group
  timeout 120 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
    bin=$1 wd=$2 stats=$3 entries=$4 server=$5 cache=$6 lib=$7
    [ -z "$cache" ] || export XDG_CACHE_HOME=$cache
    MURATTAL_FRAME_STATS=$stats SDL_AUDIODRIVER=dummy \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      "$bin" --workdir "$wd" --server "$server" >"$wd/../app.log" 2>&1 &
    app=$!
    source "$lib"
    window_of "$app" window_download_bench || { kill "$app"; exit 3; }
    started() { [ -e "$wd/part3.zip.part" ] || [ -e "$wd/part3.zip" ] || [ -d "$wd/part3" ]; }
    # Past the splash: the main menu to the all-songs list, which comes to rest,
    # then its first row. The request follows two seconds after the tap.
    sleep 3
    for _ in $(seq 10); do
      tap 300 400
      sleep 1.5
      tap 360 396
      for _ in $(seq 40); do started && break; sleep 0.1; done
      started && break
    done
    started || { echo "window_download_bench: the download never started" >&2; kill "$app"; exit 4; }
    done_=""
    for _ in $(seq 600); do
      got=$(find "$wd/part3" -type f -name "*.ogg" 2>/dev/null | wc -l)
      if [ "$got" -eq "$entries" ] && [ ! -e "$wd/part3.zip" ]; then done_=1; break; fi
      sleep 0.1
    done
    [ -n "$done_" ] || { echo "window_download_bench: $got of $entries songs after 60 s" >&2; kill "$app"; exit 5; }
    sleep 1  # the main scene after the download
    kill -TERM "$app"
    wait "$app"
  ' bash "$bin" "$work/wd" "$work/stats.$n.json" "$entries" "$DEMO_SERVER_URL" "$cache" \
    "$root/tests/cli/lib/xwindow.sh" ||
    { echo "window_download_bench: round $n failed; the app said:" >&2; cat "$work/app.log" >&2; return 1; }
  [ -s "$work/stats.$n.json" ] || { echo "window_download_bench: no frame statistics" >&2; return 1; }
}

field() {  # field PHASE KEY: that figure of every round, one a line
  for (( r = 1; r <= rounds; r++ )); do
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]][sys.argv[3]])' \
      "$work/stats.$r.json" "$1" "$2"
  done
}

for (( r = 1; r <= rounds; r++ )); do one_round "$r"; done
mkdir -p "$work/cold"
one_round cold "$work/cold"
echo "window_download_bench: $rounds rounds, medians; per round: $(cat "$work"/stats.[0-9]*.json | tr '\n' ' ')" >&2
report window_download_max_gap "$(field download max_frame_gap_ms | median)" 50
report window_download_max_present_gap "$(field download max_present_gap_ms | median)" 50
report window_idle_max_gap "$(field idle max_frame_gap_ms | median)" 50
cold() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["download"][sys.argv[2]])' "$work/stats.cold.json" "$1"; }
report window_download_max_gap_empty_art_cache "$(cold max_frame_gap_ms)" 50
