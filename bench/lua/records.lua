-- 5. 10000 records' positions updated and wrapped for 1000 steps.
local t0 = os.clock()
local seed = 1
local function rnd()
  seed = (seed * 134775813 + 1) % 4294967296
  return seed / 4294967296
end
local recs = {}
for i = 1, 10000 do
  recs[i] = { x = rnd() * 640, y = rnd() * 480, hspeed = rnd() * 8 - 4, vspeed = rnd() * 8 - 4 }
end
local function step(e)
  e.x = e.x + e.hspeed
  e.y = e.y + e.vspeed
  if e.x < 0 then e.x = e.x + 640 end
  if e.x >= 640 then e.x = e.x - 640 end
  if e.y < 0 then e.y = e.y + 480 end
  if e.y >= 480 then e.y = e.y - 480 end
end
for s = 1, 1000 do
  for i = 1, 10000 do step(recs[i]) end
end
local sum = 0
for i = 1, 10000 do sum = sum + recs[i].x + recs[i].y end
print(string.format("records %.6f %.17g", os.clock() - t0, sum))
