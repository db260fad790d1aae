#!/usr/bin/env bash
# The layers of src/ include downward only, and no two folders include each other.
# Lowest first; folders on one line form one layer.
set -euo pipefail
src="$(cd "$(dirname "$0")/../../src" && pwd)"
layers=(
  "text"
  "platform"
  "state"
  "catalogue"
  "store"
  "platform/disk platform/net platform/sim platform/sdl"
  "input"
  "download playback ads"
  "screens"
  "app"
  "."
)
declare -A rank
for i in "${!layers[@]}"; do
  for room in ${layers[$i]}; do rank[$room]=$i; done
done

room_of() {  # the folder of a path relative to src/, "." for the top-level files
  local dir; dir=$(dirname "$1")
  echo "$dir"
}

fail=0
declare -A edges
while IFS= read -r file; do
  rel=${file#"$src"/}
  from=$(room_of "$rel")
  [[ -v rank[$from] ]] || { echo "no layer for folder $from ($rel)"; fail=1; continue; }
  while IFS= read -r inc; do
    to=$(room_of "$inc")
    [[ -e "$src/$inc" ]] || continue  # a system header
    [[ -v rank[$to] ]] || { echo "no layer for folder $to ($inc)"; fail=1; continue; }
    if (( rank[$to] > rank[$from] )); then
      echo "upward include: $rel -> $inc"
      fail=1
    fi
    [[ "$from" != "$to" ]] && edges["$from>$to"]=1
  done < <(sed -n 's/^#include "\(.*\)"/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)

for e in "${!edges[@]}"; do
  from=${e%%>*} to=${e#*>}
  if [[ -v edges["$to>$from"] && "$from" < "$to" ]]; then
    echo "folders include each other: $from <-> $to"
    fail=1
  fi
done
exit $fail
