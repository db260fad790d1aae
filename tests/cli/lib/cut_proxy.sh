# The cut proxy (tests/download/cut_proxy.py) in front of a server on 127.0.0.1,
# for bash scripts:
#
#   source tests/cli/lib/cut_proxy.sh
#   cut_proxy_start PORT [--cut N,...] [--rate R,...]   sets CUT_PROXY_URL (ending in "/")
#   cut_proxy_count                                     the answer bytes passed so far
#   cut_proxy_stop
#
# The proxy stops by itself after five minutes, or when its owner stops it.

CUT_PROXY_URL=
_cut_proxy_pid=
_cut_proxy_dir=

cut_proxy_start() {
  local upstream=$1 i port=
  shift
  _cut_proxy_dir=$(mktemp -d "${TMPDIR:-/tmp}/murattal-proxy.XXXXXX")
  python3 "$(dirname "${BASH_SOURCE[0]}")/../../download/cut_proxy.py" --upstream "$upstream" \
    --count "$_cut_proxy_dir/count" "$@" >"$_cut_proxy_dir/port" 2>"$_cut_proxy_dir/err" &
  _cut_proxy_pid=$!
  for i in $(seq 1 100); do
    port=$(head -1 "$_cut_proxy_dir/port" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "cut proxy did not start: $(cat "$_cut_proxy_dir/err")" >&2; return 1; }
  CUT_PROXY_URL="http://127.0.0.1:$port/"
}

# The count, once no connection has ended for a moment (each end rewrites it).
cut_proxy_count() {
  local last= now i
  for i in $(seq 1 40); do
    now=$(cat "$_cut_proxy_dir/count" 2>/dev/null || echo 0)
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.25
  done
  echo "${now:-0}"
}

cut_proxy_stop() {
  [ -n "$_cut_proxy_pid" ] && { kill "$_cut_proxy_pid" 2>/dev/null; wait "$_cut_proxy_pid" 2>/dev/null; }
  [ -n "$_cut_proxy_dir" ] && rm -rf "$_cut_proxy_dir"
  _cut_proxy_pid= _cut_proxy_dir= CUT_PROXY_URL=
  return 0
}
