-- 4. Script calls and recursion.
local t0 = os.clock()
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local function add(a, b) return a + b end
local s = fib(22)
for i = 0, 99999 do s = add(s, 1) end
print(string.format("calls %.6f %s", os.clock() - t0, s))
