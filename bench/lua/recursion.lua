-- 8. Recursive calls: Fibonacci and a walk over a binary tree kept in arrays.
local t0 = os.clock()
local val, lt, rt = {}, {}, {}
for i = 0, 19999 do
  val[i] = i % 97
  lt[i] = 2 * i + 1 < 20000 and 2 * i + 1 or -1
  rt[i] = 2 * i + 2 < 20000 and 2 * i + 2 or -1
end
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function walk(n)
  if n < 0 then return 0 end
  return val[n] + walk(lt[n]) + walk(rt[n])
end
local s = fib(27)
for r = 1, 20 do s = s + walk(0) end
print(string.format("recursion %.6f %s", os.clock() - t0, s))
