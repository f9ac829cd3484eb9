#!/usr/bin/env bash
# Runs the five language benchmarks in all three forms (script code on bkrun's interpreter,
# plain C++, Lua 5.4) in one run and prints each CPU time and its ratio to Lua.
# Usage: scripts/run-language-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=""
for candidate in "$build/bench/bench_language" "$build/bench_language"; do
  [ -x "$candidate" ] && bench=$candidate && break
done
if [ -z "$bench" ]; then
  echo "bench_language not found under $build; build it first (cmake --build $build --target bench_language)" >&2
  exit 1
fi
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed (scripts/install-deps.sh)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_repetitions=3 >/dev/null
declare -A lua_times
for name in arith strings arrays calls records; do
  best=""
  for run in 1 2 3; do
    t=$(lua5.4 "bench/lua/$name.lua" | awk '{print $2}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; fi
  done
  lua_times[$name]=$best
done
python3 - "$out" "${lua_times[arith]}" "${lua_times[strings]}" "${lua_times[arrays]}" \
  "${lua_times[calls]}" "${lua_times[records]}" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
times = {}
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    t = b["cpu_time"] * unit
    times[name] = min(times.get(name, t), t)
names = ["arith", "strings", "arrays", "calls", "records"]
titles = {"arith": "arithmetic loop (mod, compare)", "strings": "string building and searching",
          "arrays": "1-D and 2-D arrays", "calls": "script calls and recursion",
          "records": "10000 records x 1000 steps"}
lua = dict(zip(names, [float(x) for x in sys.argv[2:7]]))
print(f"{'benchmark':34} {'script s':>10} {'C++ s':>10} {'Lua s':>10} {'script/Lua':>11} {'C++/Lua':>9}")
for n in names:
    cap = n.capitalize()
    s = times.get(f"BM_Script_{cap}")
    c = times.get(f"BM_Cpp_{cap}")
    l = lua[n]
    print(f"{titles[n]:34} {s:10.4f} {c:10.4f} {l:10.4f} {s / l:11.2f} {c / l:9.3f}")
print("(CPU seconds, each the best of 3 runs: Google Benchmark repetitions for script and C++, lua5.4 runs for Lua)")
PY
