#!/usr/bin/env bash
# Packs the bundled demo game and plays it: in a window when there is a display, headless
# with a saved screenshot otherwise.
set -euo pipefail
build=${1:-build}
out=${2:-$build/demo}
project=examples/demo
[ -f "$project/project.json" ] || project=examples/minimal
mkdir -p "$out"
"$build/bkpack" "$project" -o "$out/demo" --embed "$build/bkrun"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$out/demo"
fi
shot="$out/demo-step60.png"
echo "no display: playing headless for 120 steps"
status=0
"$out/demo" --headless --frames 120 --screenshot "60:$shot" || status=$?
if [ -f "$shot" ]; then echo "screenshot saved to $shot"; fi
echo "the game ended with exit status $status"
exit $status
