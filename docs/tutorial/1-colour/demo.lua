-- Step 1: two seconds of one colour.
CInit(2, 0, 1, false)
local night = CLoadFX("night.xml")
CAddEvent(0, 0, night, 0) -- show it in layer 0 from the start
