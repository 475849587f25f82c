-- FilterBasic: the layer drawn as it is.
CInit(0.5, 0, 1, false)
local checker = CLoadFX("checker.xml")
CAddEvent(0, 0, checker, 0)
