#!/usr/bin/env bash
# The formatter's settings hold: the source tree passes the format check, and the check itself
# fails on a small tree with a file the formatter would change. Skipped (77) without clang-format.
set -u
source_dir=$2
check=$source_dir/tools/check_format.sh
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect NAME STATUS TREE [TEXT]
  out=$(bash "$check" "$3" 2>&1)
  status=$?
  if [ "$status" != "$2" ] || { [ -n "${4:-}" ] && ! grep -qF "$4" <<<"$out"; }; then
    echo "FAILED: $1 (status $status)"; echo "$out" | tail -20; failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

expect "the source tree is formatted" 0 "$source_dir"

mkdir -p "$work/tree/script"
cp "$source_dir/.clang-format" "$work/tree/"
printf 'int f(int x) {\n  return x + 1;\n}\n' > "$work/tree/script/good.cpp"
expect "a formatted file passes" 0 "$work/tree"
printf 'int  g( int x ){return x+1;}\n' > "$work/tree/script/bad.cpp"
expect "a file the formatter would change fails" 1 "$work/tree" "script/bad.cpp: not formatted"
[ $failures -eq 0 ]
