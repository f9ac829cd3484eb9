#!/usr/bin/env bash
# Packs the bundled demo game and plays it: in a window when there is a display, otherwise
# headless for 300 steps of scripted input, saving a screenshot and saying where it is.
set -euo pipefail
build=${1:-build}
out=${2:-$build/demo}
project=examples/demo
mkdir -p "$out"
"$build/bkpack" "$project" -o "$out/demo" --embed "$build/bkrun"
chmod +x "$out/demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$out/demo"
fi
shot="$out/demo-step200.png"
echo "no display: playing headless for 300 steps of scripted input ($project/input.txt)"
status=0
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$out/demo" --headless --frames 300 --seed 1 \
  --input "$project/input.txt" --screenshot "200:$shot" || status=$?
if [ -f "$shot" ]; then echo "screenshot of step 200 saved to $shot"; fi
echo "the game ended with exit status $status"
exit $status
