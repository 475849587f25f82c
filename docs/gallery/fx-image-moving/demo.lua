-- FXImage position and speed: the disc (StretchMode ToHeight) enters from the left at 80 pixels per second;
-- a restart at 1.5 s puts it back where it started.
-- picture at: 0.5 1 1.5 2
CInit(2, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, RESTART, FXVAR = 0, 2, 8
local FLOAT = 1
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "PosIniX", -120)
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "SpeedX", 80)
CAddEvent(SHOW, 0, disc, 0)
CAddEvent(RESTART, 1.45, disc)
