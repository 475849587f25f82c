-- The image filters, read by demo.lua. Layer 6, until the mosaic takes it at 12.5 s: stripes pixelate ever coarser,
-- a checker board is scanned, rings split into jittered colour channels. Layer 7: the logo glides through a heat
-- haze, then a checker board runs through the four distortions. Layer 8: the gradient is rebuilt from point sprites.
local SHOW, HIDE, ALPHA, FXVAR, FILTERVAR = 0, 1, 4, 8, 9
local INT, FLOAT = 0, 1

local pixelate = CLoadFX("pixelate.xml")
local scanner = CLoadFX("scanner.xml")
local rgb = CLoadFX("rgb.xml")
local dist = CLoadFX("dist.xml")
local heat = CLoadFX("heat.xml")
local sprites = CLoadFX("sprites.xml")

-- Each passage fades in to part strength over what is already on the screen.
local function appear(fx, t, layer, alpha)
  CAddEvent(SHOW, t, fx, layer)
  CAddEvent(ALPHA, t, fx, 0, alpha, 0.5)
end

appear(pixelate, 1, 6, 0.7)
CAddEvent(FILTERVAR, 1, pixelate, FLOAT, "Intens", 0, 1, 3.5)
appear(scanner, 5, 6, 0.8)

appear(rgb, 8, 6, 0.8)
CAddEvent(FILTERVAR, 8, rgb, FLOAT, "IntensX", 0, 300, 2)
CAddEvent(FILTERVAR, 9, rgb, FLOAT, "IntensY", 0, -200, 2)
CAddEvent(FILTERVAR, 10, rgb, FLOAT, "Random", 0, 0.6, 2)

appear(dist, 13.5, 7, 0.8)
CAddEvent(FILTERVAR, 13.5, dist, FLOAT, "Var 1", 0.3)
CAddEvent(FILTERVAR, 13.5, dist, FLOAT, "Var 2", 0.3)
CAddEvent(FILTERVAR, 13.5, dist, FLOAT, "Var 3", 0.4)
CAddEvent(FILTERVAR, 13.5, dist, FLOAT, "Var 4", 0.3)
CAddEvent(FILTERVAR, 13.5, dist, FLOAT, "Intens", 0, 1, 1)
CAddEvent(FILTERVAR, 14.5, dist, INT, "Type", 1)
CAddEvent(FILTERVAR, 15.5, dist, INT, "Type", 2)
CAddEvent(FILTERVAR, 15.5, dist, FLOAT, "Speed", 0.5, 2, 1.5)
CAddEvent(FILTERVAR, 17, dist, INT, "Type", 3)
CAddEvent(FILTERVAR, 17, dist, FLOAT, "Var 1", 0.5, 1.5, 2)
CAddEvent(FILTERVAR, 17, dist, FLOAT, "Intens", 0, 1, 1)
CAddEvent(HIDE, 19, dist)

CAddEvent(FXVAR, 3, heat, FLOAT, "Image", "logo.png", "SpeedX", 40)
CAddEvent(FXVAR, 8, heat, FLOAT, "Image", "logo.png", "SpeedY", -25)
appear(heat, 3, 7, 0.35)
CAddEvent(HIDE, 13, heat)

appear(sprites, 13, 8, 0.7)
CAddEvent(FILTERVAR, 13, sprites, FLOAT, "Resolution", 0, 1, 4)
CAddEvent(FILTERVAR, 15, sprites, FLOAT, "Max Size", 0.5, 0.1, 3)
CAddEvent(FILTERVAR, 17, sprites, FLOAT, "Min Size", 0.1, 0.4, 2)
CAddEvent(HIDE, 19.5, sprites)
