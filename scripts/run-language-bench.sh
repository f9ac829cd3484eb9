#!/usr/bin/env bash
# Runs the language benchmarks (script code on bkrun's interpreter, Lua 5.4, and plain C++ for
# the first five) in one run, prints each CPU time and its ratio to Lua, and checks that the
# script's checksum equals the Lua twin's.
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
# Lua: the best of 3 runs per workload; each run prints "name seconds checksum".
lua_out=$(mktemp)
trap 'rm -f "$out" "$lua_out"' EXIT
for name in arith strings arrays calls records bits grid recursion calls4 members building; do
  for run in 1 2 3; do lua5.4 "bench/lua/$name.lua" >>"$lua_out"; done
done
python3 - "$out" "$lua_out" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
times, sums = {}, {}
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    t = b["cpu_time"] * unit
    times[name] = min(times.get(name, t), t)
    if "checksum" in b:
        sums[name] = b["checksum"]
lua, lua_sums = {}, {}
for line in open(sys.argv[2]):
    n, t, c = line.split()
    lua[n] = min(lua.get(n, float(t)), float(t))
    lua_sums[n] = float(c)
names = ["arith", "strings", "arrays", "calls", "records", "bits", "grid", "recursion", "calls4",
         "members", "building"]
titles = {"arith": "arithmetic loop (mod, compare)", "strings": "string building and searching",
          "arrays": "1-D and 2-D arrays", "calls": "script calls and recursion",
          "records": "10000 records x 1000 steps", "bits": "integers: mod, div, bit operators",
          "grid": "500x500 grid and 1M cells", "recursion": "recursion: fib and tree walk",
          "calls4": "4-argument script, 2M calls", "members": "other, with and dot variables",
          "building": "string appending"}
print(f"{'benchmark':34} {'script s':>10} {'C++ s':>10} {'Lua s':>10} {'script/Lua':>11} {'C++/Lua':>9}  checksum")
for n in names:
    cap = n.capitalize()
    s = times.get(f"BM_Script_{cap}")
    c = times.get(f"BM_Cpp_{cap}")
    l = lua[n]
    cs = f"{c:10.4f}" if c is not None else f"{'-':>10}"
    cr = f"{c / l:9.3f}" if c is not None else f"{'-':>9}"
    same = sums.get(f"BM_Script_{cap}") == lua_sums[n]
    print(f"{titles[n]:34} {s:10.4f} {cs} {l:10.4f} {s / l:11.2f} {cr}  {'same' if same else 'DIFFERS %r %r' % (sums.get(f'BM_Script_{cap}'), lua_sums[n])}")
print("(CPU seconds, each the best of 3 runs: Google Benchmark repetitions for script and C++, lua5.4 runs for Lua)")
PY
