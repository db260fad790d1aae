#!/usr/bin/env bash
# Runs one headless script. A first line "# args: ..." adds command-line options.
set -u
bin=$1 script=$2
args=$(sed -n '1s/^# args: *//p' "$script")
# shellcheck disable=SC2086
exec "$bin" --headless --script "$script" $args
