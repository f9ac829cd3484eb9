#!/usr/bin/env bash
# Checks the floors of the code: a file includes headers of its own folder and of folders
# on lower floors only. Prints every include that climbs or crosses to another folder of
# the same floor and exits 1 when there is one.
#   check_layers.sh [SOURCE_DIR]
set -u
root=${1:-$(dirname "$0")/..}

# Folder and floor, lowest first.
declare -A floor=(
  [support]=1
  [platform]=2
  [script]=3 [resources]=3
  [graphics]=4 [sound]=4
  [runtime]=5
  [motion]=6 [datastructures]=6 [particles]=6 [ui]=6 [multiplayer]=6 [system]=6
  [runner]=7 [tools]=7
)

bad=0
for dir in "${!floor[@]}"; do
  [ -d "$root/$dir" ] || continue
  own=${floor[$dir]}
  while IFS= read -r line; do
    file=${line%%:*}
    rest=${line#*:}
    number=${rest%%:*}
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${rest#*:}")
    [ "$target" == "$dir" ] && continue
    level=${floor[$target]:-}
    [ -z "$level" ] && continue  # not a folder of the code (a library header)
    if [ "$level" -ge "$own" ]; then
      echo "${file#"$root"/}:$number: $dir (floor $own) includes $target (floor $level)"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$root/$dir" \
             --include='*.h' --include='*.cpp' --include='*.c' 2>/dev/null)
done
if [ $bad -ne 0 ]; then
  echo "check_layers: includes that climb (see above)"
  exit 1
fi
echo "check_layers: every include goes to its own folder or a lower floor"
