# Shell functions that drive the app's real window under X with xdotool, as a
# user would; sourced by the window tests and benchmarks.

# window_of PID NAME: waits up to 10 s for the process's visible window, then
# sets WINDOW and its geometry (WIDTH, HEIGHT). By process, since parallel runs
# may share a display and only this window counts. Fails when none appears.
window_of() {
  WINDOW=""
  for _ in $(seq 100); do
    WINDOW=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1)
    [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || { echo "$2: no window appeared" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
}

# nearer PICTURE NEAR FAR: the window's PICTURE, scaled to the canvas, is less
# than half as far (RMSE) from the headless picture NEAR as from FAR. Sets
# NEAR_DISTANCE and FAR_DISTANCE; status 2 when a picture cannot be read.
nearer() {
  convert "$1" -resize '720x1280!' "$1.canvas.png" 2>/dev/null || return 2
  NEAR_DISTANCE=$(compare -metric RMSE "$1.canvas.png" "$2" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
  FAR_DISTANCE=$(compare -metric RMSE "$1.canvas.png" "$3" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
  awk -v n="$NEAR_DISTANCE" -v f="$FAR_DISTANCE" 'BEGIN { exit !(n != "" && f != "" && n * 2 < f) }'
}

# title_of WINDOW: the window's title as a desktop shows it (_NET_WM_NAME, UTF-8;
# the legacy WM_NAME holds only what the locale can spell).
title_of() {
  xprop -id "$1" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

# tap X Y: a click at canvas (X, Y); the canvas is letterboxed into the window,
# one scale, centred.
tap() {
  local s x y
  s=$(awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { a = w / 720; b = h / 1280; print (a < b ? a : b) }')
  x=$(awk -v cx="$1" -v s="$s" -v w="$WIDTH" 'BEGIN { printf "%d", (w - 720 * s) / 2 + cx * s }')
  y=$(awk -v cy="$2" -v s="$s" -v h="$HEIGHT" 'BEGIN { printf "%d", (h - 1280 * s) / 2 + cy * s }')
  xdotool mousemove --window "$WINDOW" "$x" "$y" click 1
}

# play_first_row WORKDIR NAME: taps (300, 400), which opens the all-songs list from
# the main menu and then plays its first row (until the splash has gone it does
# nothing), until the play of part1/001.ogg is recorded in WORKDIR; a busy
# machine may take a while. Fails after about a minute.
play_first_row() {
  for _ in $(seq 60); do
    tap 300 400
    sleep 0.6
    grep -q "part1/001.ogg\",1" "$1/history.file" 2>/dev/null && return 0
    sleep 0.4
  done
  echo "$2: the row never played" >&2
  return 1
}
