-- FilterShader with an effect file: the layer waves with its own time.
-- picture at: 0.5 1
CInit(1, 0, 1, false)
local checker = CLoadFX("checker.xml")
CAddEvent(0, 0, checker, 0)
