#!/usr/bin/env bash
# A windowed run on a virtual X display: it plays, records its input, and the recording
# replays headless to the same output and the same frame.
set -u
build=$1
source_dir=$2
source "$source_dir/tests/cli/lib/cli_common.sh"

need_virtual_display

"$build/bkpack" "$source_dir/examples/demo" -o "$work/game.bin" --bare --seed 3 > /dev/null
check "the demo packs" 0 $?

# Under the address sanitizer the leak checker's exit pass stalls on the X11 client
# libraries' process-long memory, so the windowed run checks for errors but not leaks.
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  timeout -s KILL 100 "$build/bkrun" \
  --frames 40 --seed 5 --record "$work/rec.txt" --screenshot "40:$work/window.png" \
  "$work/game.bin" > "$work/window.out" 2> "$work/window.err"
status=$?
check "the demo plays in a window" 0 $status
[ "$status" -ne 0 ] && { echo "its standard error:"; cat "$work/window.err"; }
check "the window run writes its recording" yes "$([ -f "$work/rec.txt" ] && echo yes || echo no)"
check "and its frame" yes "$([ -s "$work/window.png" ] && echo yes || echo no)"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bkrun" --headless --frames 40 --seed 5 \
  --input "$work/rec.txt" --screenshot "40:$work/headless.png" "$work/game.bin" \
  > "$work/headless.out" 2> "$work/headless.err"
check "the recording replays headless" 0 $?
check "to the same output" same "$(cmp -s "$work/window.out" "$work/headless.out" && echo same)"
check "and the same frame" same "$(cmp -s "$work/window.png" "$work/headless.png" && echo same)"

cli_finish
