#!/usr/bin/env bash
# A data folder that cannot be used, in the window and headless: the app says what
# is wrong and where, and exits with status 1; it never aborts.
set -u
bin=$1
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
echo "frames 1" >"$tmp/one.script"
touch "$tmp/plain-file"
long=$(printf 'x%.0s' $(seq 300))
failures=0

# Runs the app with no display; $1 is the case's name, $2 the path the message must
# name, the rest the environment and arguments.
check() {
  local name=$1 where=$2
  shift 2
  timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  local status=$?
  if [ "$status" -ne 1 ] || ! grep -qF -- "$where" "$tmp/err" || ! grep -q '^murattal: cannot' "$tmp/err"; then
    echo "FAIL $name: exit $status, expected 1 and a message naming $where:"
    sed 's/^/  /' "$tmp/err" | head -5
    failures=$((failures + 1))
  else
    echo "ok   $name: $(head -c 160 "$tmp/err")"
  fi
}

for mode in window headless; do
  if [ "$mode" = window ]; then run=("$bin" --frames 1); else run=("$bin" --headless --script "$tmp/one.script"); fi
  check "$mode, a 300-character folder name" "$long" "${run[@]}" --workdir "$tmp/$long/data"
  check "$mode, a file as the parent folder" "$tmp/plain-file/data" "${run[@]}" --workdir "$tmp/plain-file/data"
  check "$mode, a file as the data folder" "$tmp/plain-file" "${run[@]}" --workdir "$tmp/plain-file"
  if [ "$(id -u)" -ne 0 ]; then
    mkdir -p "$tmp/locked/inner"
    chmod 000 "$tmp/locked"
    check "$mode, a parent folder that cannot be entered" "$tmp/locked/inner" "${run[@]}" --workdir "$tmp/locked/inner/data"
    chmod 700 "$tmp/locked"
  else
    echo "skip $mode, a parent folder that cannot be entered: running as root"
  fi
done
# The window's default data folder comes from XDG_DATA_HOME.
check "window, XDG_DATA_HOME below a file" "$tmp/plain-file/xdg" XDG_DATA_HOME="$tmp/plain-file/xdg" "$bin" --frames 1
# A relative XDG_DATA_HOME is ignored: the folder is under HOME, never under the
# current directory (the window stops later, for want of a display).
mkdir -p "$tmp/cwd" "$tmp/home"
(cd "$tmp/cwd" && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy HOME="$tmp/home" \
  XDG_DATA_HOME=relative "$bin" --frames 1 >/dev/null 2>&1 </dev/null)
if [ -e "$tmp/cwd/relative" ] || [ ! -e "$tmp/home/.local/share/murattal/.lock" ]; then
  echo "FAIL window, relative XDG_DATA_HOME: the data folder is not under HOME: $(cd "$tmp" && find cwd home | tr '\n' ' ')"
  failures=$((failures + 1))
else
  echo "ok   window, relative XDG_DATA_HOME: the data folder is under HOME"
fi
# Headless without --workdir makes its folder in TMPDIR.
check "headless, TMPDIR pointing nowhere" "$tmp/nowhere" TMPDIR="$tmp/nowhere" "$bin" --headless --script "$tmp/one.script"
check "headless, TMPDIR a 300-character name" "$long" TMPDIR="$tmp/$long" "$bin" --headless --script "$tmp/one.script"
check "headless, TMPDIR a file" "$tmp/plain-file" TMPDIR="$tmp/plain-file" "$bin" --headless --script "$tmp/one.script"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
