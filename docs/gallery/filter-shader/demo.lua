-- FilterShader with an effect file: the rows wave with the layer's time, which a ramp drives from 0 to 1 while
-- the FX's own clock stands still.
-- picture at: 0.4 0.6 0.8 1
CInit(1, 0, 1, false)
local checker = CLoadFX("checker.xml")
local SHOW, SPEED, TIME = 0, 3, 6
CAddEvent(SHOW, 0, checker, 0)
CAddEvent(SPEED, 0, checker, 0)       -- speed 0: the FX's time no longer runs by itself
CAddEvent(TIME, 0, checker, 0, 1, 1)  -- time from 0 to 1 over one second
