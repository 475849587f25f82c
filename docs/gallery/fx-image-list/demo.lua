-- FXImage with an image list: commands step through one.png, two.png and three.png at FX times 0.5, 1 and 1.5
-- (the last wraps round to the first). The speed event doubles the FX clock at 0.75 s.
-- picture at: 0.25 0.6 0.9 1.2
CInit(1.3, 0, 1, false)
local counting = CLoadFX("counting.xml")
CAddEvent(0, 0, counting, 0)
CAddEvent(3, 0.75, counting, 2) -- kind 3: speed 2
