#!/usr/bin/env bash
# Checks that every C and C++ file of the tree is as the formatter writes it (.clang-format at
# the root). Prints each file the formatter would change and exits 1 when there is one; exits
# 77 when clang-format is not installed.
#   check_format.sh [SOURCE_DIR]
set -u
root=${1:-$(dirname "$0")/..}
formatter=${CLANG_FORMAT:-clang-format}
if ! command -v "$formatter" >/dev/null; then
  echo "check_format: $formatter is not installed"
  exit 77
fi
cd "$root" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.c')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print)
fi
present=()
for file in "${files[@]}"; do
  [ -f "$file" ] && present+=("$file")
done
# Many files per formatter run, two runs at a time: one process per file is slow on a busy
# machine. The formatter names each file it would change in its warnings.
report=$(printf '%s\0' "${present[@]}" |
  xargs -0 -n 40 -P 2 "$formatter" --style=file --dry-run -Werror 2>&1 >/dev/null)
status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$report" | sort -u)
for file in "${bad[@]}"; do
  echo "${file#./}: not formatted (run: $formatter -i ${file#./})"
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "check_format: files the formatter would change (see above)"
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "$report"
  echo "check_format: the formatter failed"
  exit 1
fi
echo "check_format: ${#present[@]} files as the formatter writes them"
