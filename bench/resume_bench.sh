#!/usr/bin/env bash
# Bytes fetched for the largest demo archive (part3.zip) when a download is cut
# or killed, against what the archive itself holds:
#
#   resume_cut50_bytes, resume_cut90_bytes
#              the app's real HTTP client (--net real) fetching the archive from
#              lighttpd on 127.0.0.1 through the cut proxy, which hangs up the
#              first answer at half or nine tenths of the archive; the app asks
#              again by itself. Ours is every byte the proxy passed, the
#              reference the archive's size. Median of BENCH_ROUNDS (default 3).
#   kill_rounds_whole, kill_fetched_over_missing
#              twenty rounds (KILL_ROUNDS) of tests/cli/download_kill.sh on the
#              same archive: the app killed at a random point, started again and
#              tapped; the rounds that ended with the group whole against all of
#              them, and the most any second run fetched over what was missing,
#              against the 1 % more allowed.
#
# Usage: resume_bench.sh /path/to/murattal
set -euo pipefail
bin=$(readlink -f "${1:?usage: resume_bench.sh /path/to/murattal}")
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_ROUNDS:-3}
work=$(mktemp -d)
source "$root/tools/demo-server"
source "$root/tests/cli/lib/cut_proxy.sh"
trap 'cut_proxy_stop; demo_server_stop; [ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

content=$("$root/tools/demo-content" ensure "$bin")
archive=$content/part3.zip
size=$(stat -c %s "$archive")
entries=$(unzip -Z1 "$archive" | grep -c '\.ogg$')

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
report() { echo "bench $1 ours=$2 ref=$3 ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.4f", a / b }')"; }

demo_server_start "$content"
# The main menu, the all-songs screen of group 3 (the selected one), its first
# grey row, then until the download's own restart.
printf '%s\n' 'online 1' 'frames 161' 'tap 300 400' 'frames 60' 'tap 360 396' 'wait scene_restarts 1 300' \
  >"$work/download.script"

# cut_round FRACTION: the bytes the proxy passed for one download cut there.
cut_round() {
  cut_proxy_start "$DEMO_SERVER_PORT" --cut "$(awk -v s="$size" -v f="$1" 'BEGIN { printf "%d", s * f }')"
  rm -rf "$work/wd"
  mkdir -p "$work/wd"
  printf '[artist_i]\nvalue = 2\n' >"$work/wd/artist"
  "$bin" --headless --net real --server "$CUT_PROXY_URL" --workdir "$work/wd" --script "$work/download.script" \
    >/dev/null 2>"$work/err" || { echo "resume_bench: the app failed:" >&2; cat "$work/err" >&2; return 1; }
  local got
  got=$(find "$work/wd/part3" -name '*.ogg' | wc -l)
  [ "$got" -eq "$entries" ] || { echo "resume_bench: $got of $entries songs" >&2; return 1; }
  cut_proxy_count
  cut_proxy_stop
}

: >"$work/cut50" >"$work/cut90"
for (( r = 1; r <= rounds; r++ )); do
  cut_round 0.5 >>"$work/cut50"
  cut_round 0.9 >>"$work/cut90"
done
demo_server_stop
echo "resume_bench: $(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1e6 }') MB archive, $rounds rounds, medians" >&2
report resume_cut50_bytes "$(median <"$work/cut50")" "$size"
report resume_cut90_bytes "$(median <"$work/cut90")" "$size"

kills=${KILL_ROUNDS:-20}
ROUNDS=$kills KILL_ARCHIVE=$archive KILL_GROUP=2 KILL_SECONDS=3 \
  "$root/tests/cli/download_kill.sh" "$bin" >"$work/kills" 2>&1 ||
  { echo "resume_bench: a kill round failed:" >&2; cat "$work/kills" >&2; exit 1; }
sed 's/^/resume_bench: /' "$work/kills" >&2
report kill_rounds_whole "$(grep -c '^ok   round' "$work/kills")" "$kills"
report kill_fetched_over_missing "$(sed -n 's/.*fetched at most \([0-9.e+-]*\) times.*/\1/p' "$work/kills")" 1.01
