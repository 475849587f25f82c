-- FilterHeat: the disc crossing the screen leaves a wavering heat trail.
-- picture at: 0.5 1 1.5 2
CInit(2, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, FXVAR = 0, 8
local FLOAT = 1
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "PosIniX", -120)
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "SpeedX", 80)
CAddEvent(SHOW, 0, disc, 0)
