-- 1. Arithmetic loop with mod and a comparison (same work as bench_language's kArith).
local t0 = os.clock()
local s = 0
for i = 0, 2999999 do
  if i % 3 == 0 then s = s + i end
end
print(string.format("arith %.6f %s", os.clock() - t0, s))
