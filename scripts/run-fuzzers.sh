#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, starting from its seed corpus.
set -euo pipefail
dir=${1:-build-fuzz}
seconds=${2:-60}
status=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$dir/corpus-$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  echo "fuzz: $name for ${seconds}s"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  if ! ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$dir/$name-" "${args[@]}" \
      > "$dir/$name.log" 2>&1; then
    echo "fuzz: $name found a failure:"; tail -60 "$dir/$name.log"; status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$dir/$name.log" | tail -2
  fi
done
exit $status
