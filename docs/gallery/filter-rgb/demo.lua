-- FilterRGB: the disc split into red, green and blue copies, pulled apart by IntensX, then by IntensY. The
-- offsets are pixels of a 1024-pixel-wide picture, so this small screen needs large values.
-- picture at: 0.4 0.9 1.4
CInit(1.4, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, FILTERVAR = 0, 9
local FLOAT = 1
CAddEvent(SHOW, 0, disc, 0)
CAddEvent(FILTERVAR, 0.4, disc, FLOAT, "IntensX", 0, 2000, 0.5)
CAddEvent(FILTERVAR, 0.9, disc, FLOAT, "IntensY", 0, -2000, 0.5)
