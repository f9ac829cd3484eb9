#!/usr/bin/env bash
# Debug mode: F12 opens the debug window, whose watch field the input script types into
# before Escape closes it; the game waits meanwhile and then plays on. Headless, F12 opens
# nothing and the messages are only printed.
set -u
build=$1
source_dir=$2
game_dir="$source_dir/tests/data/ui/debug_game"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1 (expected '$2', got '$3')"
    failures=$((failures + 1))
  fi
}
steps="step 1|step 2|step 3|step 4|step 5|step 6"

"$build/bkpack" "$game_dir" -o "$work/game.bin" --bare --seed 3 > /dev/null
check "the debug game packs" 0 $?

echo "2 key_down 123" > "$work/f12.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/bkrun" --headless --frames 6 \
  --input "$work/f12.txt" "$work/game.bin" > "$work/headless.out" 2> "$work/headless.err"
check "headless in debug mode" 0 $?
check "headless prints the messages only" "$steps" "$(paste -sd'|' "$work/headless.out")"

if ! command -v Xvfb > /dev/null; then
  echo "skipped: Xvfb is not installed"
  [ "$failures" -eq 0 ]
  exit
fi
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3> "$work/display" > /dev/null 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 1 300); do
  number=$(tr -d '[:space:]' < "$work/display")
  if [ -n "$number" ]; then display=":$number"; break; fi
  kill -0 "$xvfb_pid" 2> /dev/null || break
  sleep 0.1
done
[ -z "$display" ] && xvfb_pid=""
if [ -z "$xvfb_pid" ]; then
  echo "FAILED: no virtual display could be started"
  exit 1
fi

DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  timeout -s KILL 100 "$build/bkrun" --frames 6 --input "$game_dir/input.txt" \
  "$work/game.bin" > "$work/window.out" 2> "$work/window.err"
status=$?
check "the debug game plays in a window" 0 $status
[ "$status" -ne 0 ] && { echo "its standard error:"; cat "$work/window.err"; }
# Had the window not taken the Escape, the game would have ended in step 3.
check "the window takes its input, then the game plays on" "$steps" "$(paste -sd'|' "$work/window.out")"
check "a watch that does not compile stops nothing" "" "$(cat "$work/window.err")"

[ "$failures" -eq 0 ]
