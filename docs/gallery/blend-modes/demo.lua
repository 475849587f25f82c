-- The nine blend modes in turn, half a second each: a disc drawn over a gradient.
-- picture blend-alpha-blend at: 0.45
-- picture blend-add at: 0.95
-- picture blend-subtract at: 1.45
-- picture blend-invert at: 1.95
-- picture blend-invert-dest at: 2.45
-- picture blend-mask at: 2.95
-- picture blend-multiply at: 3.45
-- picture blend-invert-multiply at: 3.95
-- picture blend-color-multiply at: 4.45
CInit(4.5, 0, 2, false)
local back = CLoadFX("back.xml")
local front = CLoadFX("front.xml")
local SHOW, BLEND, FXVAR = 0, 5, 8
local FLOAT = 1
CAddEvent(SHOW, 0, back, 0)
CAddEvent(FXVAR, 0, front, FLOAT, "Image", "disc.png", "PosIniX", 20)
CAddEvent(SHOW, 0, front, 1) -- in mode 0, AlphaBlend, until the first blend event
for mode = 1, 8 do
  CAddEvent(BLEND, 0.5 * mode, front, mode)
end
