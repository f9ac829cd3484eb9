-- 6. Integer-valued arithmetic with mod, div and the bit operators.
local t0 = os.clock()
local s = 0
for i = 0, 2999999 do
  s = ((s * 3 + i % 7 + i // 5) & 65535) ~ ((i << 2) | (i >> 3))
end
print(string.format("bits %.6f %s", os.clock() - t0, s))
