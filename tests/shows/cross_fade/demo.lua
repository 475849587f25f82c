-- Red in layer 2, replaced by blue at one second: both cross-fade over 0.4 s.
CInit(2, 0, 2, true)
local red = CLoadFX("red.xml")
local blue = CLoadFX("blue.xml")
CAddEvent(0, 0, red, 2)
CAddEvent(0, 1, blue, 2)
