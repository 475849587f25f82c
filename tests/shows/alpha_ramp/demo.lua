-- A white layer over a red one, its opacity ramping from 0 to 1 over the first two seconds.
CInit(3, 0, 2)
local red = CLoadFX("red.xml")
local white = CLoadFX("white.xml")
CAddEvent(0, 0, red, 0)
CAddEvent(0, 0, white, 1)
CAddEvent(4, 0, white, 0, 1, 2)
