-- FilterGlow's three types in turn, half a second each, at GlowIntensity 1: a disc, stretched over the screen,
-- glowing.
-- picture filter-glow-mipmap at: 0.45
-- picture filter-glow-pixel at: 0.95
-- picture filter-glow-psycho at: 1.45
CInit(1.5, 0, 1, false)
local disc = CLoadFX("disc.xml")
local SHOW, FILTERVAR = 0, 9
local INT = 0
CAddEvent(SHOW, 0, disc, 0)
CAddEvent(FILTERVAR, 0.5, disc, INT, "GlowType", 1)
CAddEvent(FILTERVAR, 1, disc, INT, "GlowType", 2)
