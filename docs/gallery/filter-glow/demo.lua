-- FilterGlow's three types in turn, half a second each, at GlowIntensity 1: a disc, stretched over the screen,
-- glowing.
-- picture filter-glow-mipmap at: 0.45
-- picture filter-glow-pixel at: 0.95
-- picture filter-glow-psycho at: 1.45
CInit(1.5, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, FXVAR, FILTERVAR = 0, 8, 9
local INT, FLOAT = 0, 1
-- The glow works on the disc's own picture: a ramp of its speed (0 to 0) redraws the disc every frame, so each
-- frame glows the disc afresh rather than the last frame's glow.
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "SpeedX", 0, 0, 1.5)
CAddEvent(SHOW, 0, disc, 0)
CAddEvent(FILTERVAR, 0.5, disc, INT, "GlowType", 1)
CAddEvent(FILTERVAR, 1, disc, INT, "GlowType", 2)
