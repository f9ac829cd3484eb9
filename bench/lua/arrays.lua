-- 3. One- and two-dimensional arrays.
local t0 = os.clock()
local a, b, s = {}, {}, 0
for i = 0, 9999 do a[i] = i end
for r = 1, 20 do
  for i = 0, 9999 do s = s + a[i] end
end
for i = 0, 299 do
  local row = {}
  b[i] = row
  for j = 0, 299 do row[j] = i * j end
end
for i = 0, 299 do
  for j = 0, 299 do s = s + b[i][j] end
end
print(string.format("arrays %.6f %s", os.clock() - t0, s))
