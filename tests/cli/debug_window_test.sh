#!/usr/bin/env bash
# Debug mode: F12 opens the debug window, whose watch field the input script types into
# before Escape closes it; the game waits meanwhile and then plays on. Headless, F12 opens
# nothing and the messages are only printed.
set -u
build=$1
source_dir=$2
game_dir="$source_dir/tests/data/ui/debug_game"
source "$source_dir/tests/cli/lib/cli_common.sh"
steps="step 1|step 2|step 3|step 4|step 5|step 6"

"$build/bkpack" "$game_dir" -o "$work/game.bin" --bare --seed 3 > /dev/null
check "the debug game packs" 0 $?

echo "2 key_down 123" > "$work/f12.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bkrun" --headless --frames 6 \
  --input "$work/f12.txt" "$work/game.bin" > "$work/headless.out" 2> "$work/headless.err"
check "headless in debug mode" 0 $?
check "headless prints the messages only" "$steps" "$(paste -sd'|' "$work/headless.out")"

need_virtual_display

DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  timeout -s KILL 100 "$build/bkrun" --frames 6 --input "$game_dir/input.txt" \
  "$work/game.bin" > "$work/window.out" 2> "$work/window.err"
status=$?
check "the debug game plays in a window" 0 $status
[ "$status" -ne 0 ] && { echo "its standard error:"; cat "$work/window.err"; }
# Had the window not taken the Escape, the game would have ended in step 3.
check "the window takes its input, then the game plays on" "$steps" "$(paste -sd'|' "$work/window.out")"
check "a watch that does not compile stops nothing" "" "$(cat "$work/window.err")"

cli_finish
