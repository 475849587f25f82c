-- FilterGlow, GlowType 2 (Psycho), GlowIntensity 1: a disc glowing over black.
CInit(0.5, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, FXVAR = 0, 8
local FLOAT = 1
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "PosIniX", 20)
-- The glow works on the disc's own picture: a ramp of its speed (0 to 0) redraws the disc every frame, so each
-- frame glows the disc afresh rather than the last frame's glow.
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "SpeedX", 0, 0, 1)
CAddEvent(SHOW, 0, disc, 0)
