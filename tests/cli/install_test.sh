#!/usr/bin/env bash
# The programs install like a Linux program: the three programs in bin/ and a man page each.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then echo "ok: $name"; else echo "FAILED: $name"; failures=$((failures + 1)); fi
}
cmake --install "$build" --prefix "$work" > "$work/install.log" 2>&1
check "cmake --install succeeds" [ $? -eq 0 ]
for program in bkrun bkpack bkdump; do
  check "$program is installed" [ -x "$work/bin/$program" ]
  check "its man page is installed" [ -s "$work/share/man/man1/$program.1" ]
  check "its man page names it" grep -q "^\.TH ${program^^} 1" "$work/share/man/man1/$program.1"
done
check "the installed runner runs" "$work/bin/bkrun" --version
[ $failures -eq 0 ]
