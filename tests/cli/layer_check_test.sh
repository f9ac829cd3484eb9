#!/usr/bin/env bash
# The floors of the code hold: the source tree passes the layer check, and the check itself
# fails on a small tree with an include that climbs or crosses to a folder of its floor.
set -u
source_dir=$2
check=$source_dir/tools/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect NAME STATUS TREE [TEXT]
  out=$(bash "$check" "$3" 2>&1)
  status=$?
  if [ "$status" != "$2" ] || { [ -n "${4:-}" ] && ! grep -qF "$4" <<<"$out"; }; then
    echo "FAILED: $1 (status $status)"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}

expect "the source tree keeps its floors" 0 "$source_dir"

make_tree() {  # make_tree NAME FOLDER INCLUDE
  mkdir -p "$work/$1/$2" "$work/$1/support" "$work/$1/runtime" "$work/$1/resources"
  printf '#pragma once\n#include <vector>\n#include "%s"\n' "$3" > "$work/$1/$2/a.h"
  echo "$work/$1"
}
expect "an include that climbs fails" 1 "$(make_tree climb script runtime/Run_Main.h)" \
  "script/a.h:3: script (floor 3) includes runtime (floor 5)"
expect "an include across one floor fails" 1 "$(make_tree across script resources/Game_File.h)" \
  "script (floor 3) includes resources (floor 3)"
expect "an include of a lower floor passes" 0 "$(make_tree down runtime support/Support_Stream.h)"
expect "an include of its own folder passes" 0 "$(make_tree own script script/Code_Main.h)"
[ $failures -eq 0 ]
