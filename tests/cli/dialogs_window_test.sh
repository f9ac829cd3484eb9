#!/usr/bin/env bash
# The runner's own dialogs: a game asks for a name and a menu choice. Headless the input
# script's answers (or the defaults) are taken; in a window on a virtual X display the
# dialogs are typed into and clicked through the input script, the answers are recorded, and
# every run draws the frame kept as the reference.
set -u
build=$1
source_dir=$2
game_dir="$source_dir/tests/data/ui/dialog_game"
source "$source_dir/tests/cli/lib/cli_common.sh"

"$build/bkpack" "$game_dir" -o "$work/game.bin" --bare --seed 3 > /dev/null
check "the dialog game packs" 0 $?

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bkrun" --headless --frames 6 \
  "$work/game.bin" > "$work/defaults.out" 2> "$work/defaults.err"
check "headless without answers" 0 $?
check "the dialogs print their texts and take their defaults" \
  "Your name?|zero|one|two|three|name: abc|choice: -1" "$(paste -sd'|' "$work/defaults.out")"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bkrun" --headless --frames 6 \
  --input "$game_dir/answers.txt" --screenshot "6:$work/headless.png" "$work/game.bin" \
  > "$work/answers.out" 2> "$work/answers.err"
check "headless with answers" 0 $?
check "the dialogs take the scripted answers" "name: Bob|choice: 1" \
  "$(grep -E '^(name|choice):' "$work/answers.out" | paste -sd'|')"
check "the frame is the reference" same \
  "$(cmp -s "$game_dir/reference.png" "$work/headless.png" && echo same)"

need_virtual_display

DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  timeout -s KILL 100 "$build/bkrun" --frames 6 --input "$game_dir/input.txt" \
  --record "$work/rec.txt" --screenshot "6:$work/window.png" "$work/game.bin" \
  > "$work/window.out" 2> "$work/window.err"
status=$?
check "the game plays in a window" 0 $status
[ "$status" -ne 0 ] && { echo "its standard error:"; cat "$work/window.err"; }
check "the name is typed and the menu item clicked" "name: Bob|choice: 1" \
  "$(grep -E '^(name|choice):' "$work/window.out" | paste -sd'|')"
check "the answers are recorded" "3 answer Bob|3 answer 1" \
  "$(grep ' answer ' "$work/rec.txt" | paste -sd'|')"
check "the window's frame is the reference" same \
  "$(cmp -s "$game_dir/reference.png" "$work/window.png" && echo same)"

cli_finish
