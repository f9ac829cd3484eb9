-- 9. A function of four arguments called two million times.
local t0 = os.clock()
local function add4(a, b, c, d) return a + b + c - d end
local s = 0
for i = 0, 1999999 do s = add4(s, i, 3, 2) % 999983 end
print(string.format("calls4 %.6f %s", os.clock() - t0, s))
