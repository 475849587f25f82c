-- FilterBlur's five types in turn, half a second each: the checker board blurred.
-- picture filter-blur-radial at: 0.45
-- picture filter-blur-box at: 0.95
-- picture filter-blur-box-ps at: 1.45
-- picture filter-blur-horz at: 1.95
-- picture filter-blur-vert at: 2.45
CInit(2.5, 0, 1, false)
local checker = CLoadFX("checker.xml")
local SHOW, FILTERVAR = 0, 9
local INT, FLOAT = 0, 1
CAddEvent(SHOW, 0, checker, 0)
CAddEvent(FILTERVAR, 0.5, checker, INT, "BlurType", 1)
CAddEvent(FILTERVAR, 1, checker, INT, "BlurType", 2)
CAddEvent(FILTERVAR, 1, checker, FLOAT, "Intensity", 1) -- the shader blurs are faint at 0.5
CAddEvent(FILTERVAR, 1.5, checker, INT, "BlurType", 3)
CAddEvent(FILTERVAR, 2, checker, INT, "BlurType", 4)
