#!/usr/bin/env bash
# Checks `murattal --shape` from outside: pipes known lines in and compares the
# printed code points byte for byte. Usage: shape.sh /path/to/murattal
set -u
bin=${1:?usage: shape.sh /path/to/murattal}
if [[ ! -x $bin ]]; then
  echo "shape.sh: $bin is not an executable" >&2
  exit 2
fi

# One title, the storage prompt (four dots kept), a Latin-only text, a CRLF line
# (the CR is part of the text) and a last line without a newline.
input=$(printf '%s\n' 'كل القائمة' 'اختيار قائمة تشغيل ....' 'abc 12'; printf 'A B\r\n'; printf 'ال')
expected='U+0020 U+FE94 U+FEE4 U+FE8B U+FE8E U+FED8 U+FEDF U+FE8D U+0020 U+FEDE U+FEDB U+0020 U+0020
U+002E U+002E U+002E U+002E U+0020 U+0020 U+FEDE U+FEF4 U+FED0 U+FEB8 U+FE97 U+0020 U+FE94 U+FEE4 U+FE8B U+FE8E U+FED7 U+0020 U+FEAD U+FE8E U+FEF4 U+FE98 U+FEA7 U+FE8D U+0020 U+0020
U+0061 U+0062 U+0063 U+0020 U+0661 U+0662 U+0020 U+0020
U+0041 U+0020 U+0042 U+000D U+0020 U+0020
U+0020 U+FEDD U+FE8D U+0020 U+0020'

actual_file=$(mktemp)
trap 'rm -f "$actual_file"' EXIT
# The input's last line has no newline; printf '%s' passes it on unchanged.
printf '%s' "$input" | "$bin" --shape >"$actual_file"
status=$?
if [[ $status -ne 0 ]]; then
  echo "shape.sh: '$bin --shape' exited with status $status" >&2
  exit 1
fi
if ! diff <(printf '%s\n' "$expected") "$actual_file" >&2; then
  echo "shape.sh: '$bin --shape' output differs from the expected code points (diff above: < expected, > actual)" >&2
  exit 1
fi
echo "shape.sh: ok"
