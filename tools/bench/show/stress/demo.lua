-- The stress show of bench_show: all ten layers busy for the whole show, the nine blend modes one per layer
-- (the darkening ones lowest, so the picture stays lit), a lit and fogged 3D scene at the bottom,
-- the heaviest built-in filters (every glow, the box and radial blurs at their largest, point sprites at full
-- resolution, a distortion and heat haze) and a glowing grab of the composed picture on the overlay layer.
CInit(20, 0, 10, false)

local SHOW, ALPHA, FILTERVAR = 0, 4, 9
local INT, FLOAT = 0, 1

local function layer(file, index)
  local fx = CLoadFX(file)
  CAddEvent(SHOW, 0, fx, index)
  CAddEvent(ALPHA, 0, fx, 0.7)
  return fx
end

local boxBlur = layer("stage.xml", 0)
CAddEvent(FILTERVAR, 0, boxBlur, INT, "BlurType", 1)
CAddEvent(FILTERVAR, 0, boxBlur, FLOAT, "Radio", 1)

local mipGlow = layer("mipglow.xml", 5)
CAddEvent(FILTERVAR, 0, mipGlow, INT, "GlowType", 0)
CAddEvent(FILTERVAR, 0, mipGlow, FLOAT, "GlowIntensity", 1)

local radialBlur = layer("radialblur.xml", 6)
CAddEvent(FILTERVAR, 0, radialBlur, INT, "BlurType", 0)
CAddEvent(FILTERVAR, 0, radialBlur, FLOAT, "Radio", 1)
CAddEvent(FILTERVAR, 0, radialBlur, INT, "Anim", 1)

local pixelGlow = layer("pixelglow.xml", 7)
CAddEvent(FILTERVAR, 0, pixelGlow, INT, "GlowType", 1)
CAddEvent(FILTERVAR, 0, pixelGlow, FLOAT, "GlowIntensity", 1)

local psychoGlow = layer("psychoglow.xml", 8)
CAddEvent(FILTERVAR, 0, psychoGlow, INT, "GlowType", 2)
CAddEvent(FILTERVAR, 0, psychoGlow, FLOAT, "GlowIntensity", 1)

local shaderBlur = layer("shaderblur.xml", 4)
CAddEvent(FILTERVAR, 0, shaderBlur, INT, "BlurType", 2)
CAddEvent(FILTERVAR, 0, shaderBlur, FLOAT, "Radio", 1)

local sprites = layer("sprites.xml", 1)
CAddEvent(FILTERVAR, 0, sprites, FLOAT, "Resolution", 1)
CAddEvent(FILTERVAR, 0, sprites, FLOAT, "Max Size", 0.5)

local dist = layer("dist.xml", 3)
CAddEvent(FILTERVAR, 0, dist, INT, "Type", 3)
CAddEvent(FILTERVAR, 0, dist, FLOAT, "Intens", 1)

local heat = layer("heat.xml", 2)

local screen = CLoadFX("screen.xml")
CAddEvent(SHOW, 0, screen, 9)
