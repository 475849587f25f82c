-- Step 3: a cross-fade, a ramp, a change of blend mode and a hide.
-- picture at: 0.8 1.2 2.2 3.2
CInit(4, 0, 3, false)
local night = CLoadFX("night.xml")
local disc = CLoadFX("disc.xml")
local checker = CLoadFX("checker.xml")

local SHOW, HIDE, ALPHA, BLEND = 0, 1, 4, 5

CAddEvent(SHOW, 0, night, 0)
CAddEvent(SHOW, 0.5, disc, 1)
CAddEvent(SHOW, 1, checker, 0)             -- replaces the colour in layer 0: the two cross-fade
CAddEvent(ALPHA, 1.5, disc, 0.75, 0.5, 1)  -- opacity from 0.75 to 0.5 over one second
CAddEvent(BLEND, 2.5, disc, 2)             -- Subtract
CAddEvent(HIDE, 3.5, disc)                 -- fades out
