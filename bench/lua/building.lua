-- 11. String building: numbers and separators appended, the length taken every round.
local t0 = os.clock()
local s, t = "", 0
for i = 0, 299999 do
  s = s .. tostring(i % 1000) .. ","
  if #s > 10000 then t = t + #s; s = "" end
end
print(string.format("building %.6f %s", os.clock() - t0, t + #s))
