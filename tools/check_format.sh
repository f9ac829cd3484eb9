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
bad=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if ! "$formatter" --style=file --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "${file#./}: not formatted (run: $formatter -i ${file#./})"
    bad=1
  fi
done
if [ $bad -ne 0 ]; then
  echo "check_format: files the formatter would change (see above)"
  exit 1
fi
echo "check_format: ${#files[@]} files as the formatter writes them"
