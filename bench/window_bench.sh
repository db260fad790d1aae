#!/usr/bin/env bash
# Runs window_bench under a virtual X display larger than the app's window; sox
# and oggenc make the track its player plays. $1: murattal binary, $2: window_bench binary.
set -euo pipefail
bin=${1:?usage: window_bench.sh murattal window_bench}
bench=${2:?usage: window_bench.sh murattal window_bench}
for tool in xvfb-run xdotool sox oggenc; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is not installed" >&2; exit 1; }
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "$bin" "$(dirname "$bench")/window_ref" "${3:-3}"
