-- Step 4: music, and a filter that makes the disc pulse with it.
-- picture at: 0.8 1.2 2.2 3.2
CInit(4, 0, 3, false)
CLoadMusic("music.ogg")
local night = CLoadFX("night.xml")
local disc = CLoadFX("disc.xml")
local checker = CLoadFX("checker.xml")

local SHOW, HIDE, ALPHA, BLEND, FILTER, FILTERVAR = 0, 1, 4, 5, 7, 9
local FLOAT = 1

CAddEvent(SHOW, 0, night, 0)
CAddEvent(SHOW, 0.5, disc, 1)
CAddEvent(FILTER, 0.5, disc, "pulse.xml")                   -- draw the disc through filters/pulse.xml
CAddEvent(FILTERVAR, 0.5, disc, FLOAT, "Intensity", 0, 1, 2) -- and blend the pulse in over two seconds
CAddEvent(SHOW, 1, checker, 0)
CAddEvent(ALPHA, 1.5, disc, 0.75, 0.5, 1)
CAddEvent(BLEND, 2.5, disc, 2)
CAddEvent(HIDE, 3.5, disc)
