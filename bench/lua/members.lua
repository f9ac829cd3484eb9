-- 10. Fields of other records: every record of a set updated from an outer one, and records
-- picked by number.
local t0 = os.clock()
local self = { vx = 3, total = 0 }
local other = { bonus = 1 }
local insts = {}
for n = 1, 100 do insts[n] = { x = n, y = n * 2 } end
local s = 0
for i = 0, 19999 do
  for n = 1, 100 do
    local inst = insts[n]
    inst.x = inst.x + self.vx
    self.total = self.total + inst.y
  end
  local k = insts[i % 100 + 1]
  s = s + k.x + k.y + other.bonus
end
print(string.format("members %.6f %s", os.clock() - t0, s + self.total))
