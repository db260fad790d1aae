#!/usr/bin/env bash
# The real window plays at the saved speed with the pitch kept: a 440 Hz tone
# with loud bursts 8 s of the recording apart is played from the all-songs list
# at 1.5x and at 0.75x, its sound written by SDL's disk driver; the bursts must
# come 8 s / speed apart within 1 % and the tone between them at 440 Hz within 1 %.
# $1 is the murattal binary.
set -u
bin=${1:?usage: window_speed.sh path/to/murattal}
for tool in xvfb-run xdotool oggenc python3 timeout; do
  command -v "$tool" >/dev/null || { echo "window_speed: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME="$tmp/cache"
python3 - "$tmp/tone.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
frames = bytearray()
for n in range(12 * rate):
    t = n / rate
    burst = any(0 <= t - at < 0.03 for at in (1.0, 9.0))
    v = 0.8 * math.sin(2 * math.pi * 2000 * t) if burst else 0.3 * math.sin(2 * math.pi * 440 * t)
    s = int(round(v * 32767))
    frames += struct.pack("<hh", s, s)
w.writeframes(bytes(frames))
w.close()
PY
oggenc -Q -o "$tmp/tone.ogg" "$tmp/tone.wav" || { echo "window_speed: oggenc failed" >&2; exit 1; }

# Plays the tone at the speed saved in the data folder; the disk driver's output
# in $tmp/SPEED.raw.
play_at() {
  local speed=$1 work="$tmp/work$1"
  mkdir -p "$work/part1"
  cp "$tmp/tone.ogg" "$work/part1/001.ogg"
  printf '[speed]\nvalue = %s\n' "$speed" >"$work/setting.ini"
  timeout 150 xvfb-run -a -s "-screen 0 720x1280x24" bash -c '
    bin=$1 work=$2 raw=$3 lib=$4 listen=$5
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      "$bin" --frames 100000 --workdir "$work" >"$work/app.log" 2>&1 &
    app=$!
    source "$lib"
    window_of "$app" window_speed || { kill "$app"; exit 3; }
    play_first_row "$work" window_speed || { kill "$app"; exit 4; }
    xdotool mousemove --window "$WINDOW" 1 1
    sleep "$listen"
    kill "$app"
    wait "$app" 2>/dev/null
    exit 0
  ' bash "$bin" "$work" "$tmp/$speed.raw" "$(dirname "$0")/lib/xwindow.sh" \
    "$(awk -v s="$speed" 'BEGIN { print 10 / s + 1 }')"
}

status=0
for speed in 1.5 0.75; do
  play_at "$speed" || { echo "window_speed: the run at ${speed}x failed" >&2; status=1; continue; }
  python3 - "$tmp/$speed.raw" "$speed" <<'PY' || status=1
import struct, sys
raw, speed = sys.argv[1], float(sys.argv[2])
data = open(raw, "rb").read()
left = [s / 32767 for s in struct.unpack("<%dh" % (len(data) // 2), data)[0::2]]
rate = 44100
def first_above(level, start):
    return next((k for k in range(start, len(left)) if abs(left[k]) > level), None)
one = first_above(0.6, 0)
two = first_above(0.6, one + rate) if one is not None else None
if two is None:
    sys.exit(f"window_speed: at {speed}x the bursts were not both heard ({len(left) / rate:.1f} s written)")
gap, want = (two - one) / rate, 8 / speed
crossings = [k for k in range(one + rate // 2, two - rate // 2) if left[k - 1] < 0 <= left[k]]
pitch = (len(crossings) - 1) / ((crossings[-1] - crossings[0]) / rate)
print(f"window_speed: at {speed}x the bursts {gap:.3f} s apart (want {want:.3f}), the tone at {pitch:.1f} Hz")
if abs(gap - want) > 0.01 * want or abs(pitch - 440) > 4.4:
    sys.exit("window_speed: the pace or the pitch is off")
PY
done
exit $status
