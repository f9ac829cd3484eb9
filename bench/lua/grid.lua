-- 7. Nested loops over a 500 x 500 grid and over a flat array of a million cells.
local t0 = os.clock()
local s, b, c = 0, {}, {}
for i = 0, 499 do
  local row = {}
  b[i] = row
  for j = 0, 499 do row[j] = i + j end
end
for i = 1, 499 do
  for j = 1, 499 do b[i][j] = (b[i - 1][j] + b[i][j - 1]) % 1000 end
end
for i = 0, 499 do
  for j = 0, 499 do s = s + b[i][j] end
end
for r = 0, 39 do
  for k = 0, 24999 do c[r * 25000 + k] = k + r end
end
for r = 0, 39 do
  for k = 0, 24999 do s = s + c[r * 25000 + k] end
end
print(string.format("grid %.6f %s", os.clock() - t0, s))
