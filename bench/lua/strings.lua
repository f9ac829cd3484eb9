-- 2. String building and searching.
local t0 = os.clock()
local s = ""
for i = 0, 19999 do
  s = s .. string.char(97 + i % 26)
  s = s .. tostring(i % 10)
end
local n = 0
for i = 0, 199 do
  local p = string.find(s, "z9y", 1, true)
  n = n + (p or 0)
  local c, q = 0, 1
  while true do
    local f = string.find(s, "a0", q, true)
    if not f then break end
    c = c + 1
    q = f + 2
  end
  n = n + c
end
n = n + #s
print(string.format("strings %.6f %s", os.clock() - t0, n))
