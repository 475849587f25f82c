-- The bundled show: 34 seconds that use every feature of the engine.
-- Layers: 0 background, 1 slides, 2 gliding logo (pulsing with the music from 10 s), 4 colour tint stepping
-- through the nine blend modes, 9 (the overlay) the closing fade to black. From 19.5 s a 3D scene (stage.lua).
CInit(34, 0, 6, false)
CLoadMusic("music.ogg") -- made by vexa-make-music

local gradient = CLoadFX("gradient.xml")
local checker = CLoadFX("checker.xml")
local slides = CLoadFX("slides.xml")
local logo = CLoadFX("logo.xml")
local tint = CLoadFX("tint.xml")
local black = CLoadFX("black.xml")

-- Event kinds and value kinds, as CAddEvent numbers them.
local SHOW, HIDE, RESTART, SPEED, ALPHA, BLEND, TIME, FILTER, FXVAR, FILTERVAR = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9
local INT, FLOAT, BOOL = 0, 1, 2

CAddEvent(SHOW, 0, gradient, 0)
CAddEvent(SHOW, 0.5, slides, 1)

-- The tint steps through the nine blend modes, a second and a half each, while its red fades out.
CAddEvent(SHOW, 1, tint, 4)
for mode = 0, 8 do
  CAddEvent(BLEND, 1 + 1.5 * mode, tint, mode)
end
CAddEvent(FXVAR, 9, tint, FLOAT, nil, nil, "Red", 1, 0, 4)
CAddEvent(HIDE, 14.5, tint)

-- The logo rises from the bottom; its target is not cleared, so the tip of the V leaves a trail.
CAddEvent(FXVAR, 1.9, logo, INT, "Image", "logo.png", "PosIniY", 480)
CAddEvent(FXVAR, 1.9, logo, INT, "Image", "logo.png", "SpeedY", -60)
CAddEvent(SHOW, 2, logo, 2)
CAddEvent(RESTART, 15, logo)

-- The background cross-fades to the checker board and back.
CAddEvent(SHOW, 6, checker, 0)
CAddEvent(SHOW, 16, gradient, 0)

-- The slides speed up, fade, and then have their time driven by a ramp.
CAddEvent(SPEED, 8, slides, 1, 4, 4)
CAddEvent(ALPHA, 12, slides, 0.8, 0.3, 3)
CAddEvent(SPEED, 17, slides, 1, 0, 0)
CAddEvent(TIME, 17, slides, 0, 1, 2)

-- The logo changes filter: pulse.xml draws it through an effect whose opacity follows the music's lowest
-- band, and the ramp of its "Intensity" blends the pulse in.
CAddEvent(FILTER, 10, logo, "pulse.xml")
CAddEvent(FILTERVAR, 10.5, logo, FLOAT, "Intensity", 0, 1, 2)

-- Black fades in over everything from the overlay layer.
CAddEvent(SHOW, 30.5, black, 9)
CAddEvent(ALPHA, 30.5, black, 0, 1, 3)

-- Glow and blur. Layer 3: rings glowing through the three glow types. Layer 5: dots blurred radially about a
-- wandering centre, then with the box, shader box, horizontal and vertical blurs.
local rings = CLoadFX("glowrings.xml")
local dots = CLoadFX("blurdots.xml")
CAddEvent(SHOW, 3, rings, 3)
CAddEvent(FILTERVAR, 6, rings, INT, "GlowType", 1)
CAddEvent(FILTERVAR, 9, rings, INT, "GlowType", 2)
CAddEvent(FILTERVAR, 9, rings, FLOAT, "GlowIntensity", 0.4)
CAddEvent(HIDE, 12, rings)
CAddEvent(SHOW, 4, dots, 5)
CAddEvent(FILTERVAR, 7, dots, INT, "BlurType", 1)
CAddEvent(FILTERVAR, 9, dots, INT, "BlurType", 2)
CAddEvent(FILTERVAR, 11, dots, INT, "BlurType", 3)
CAddEvent(FILTERVAR, 12.5, dots, INT, "BlurType", 4)
CAddEvent(HIDE, 14, dots)

-- A grab of the composed picture in the overlay layer glows, then pixelates ever coarser until the 3D scene
-- comes (stage.lua) and it turns to a soft glow over it; the black closing fade takes the layer over.
local screen = CLoadFX("screen.xml")
CAddEvent(SHOW, 14.5, screen, 9)
CAddEvent(FXVAR, 16.5, screen, FLOAT, nil, nil, "PixIntens", 0, 0.8, 3)
CAddEvent(FXVAR, 20, screen, BOOL, nil, nil, "Pixelate", false)
CAddEvent(FXVAR, 20, screen, FLOAT, nil, nil, "GlowIntens", 0.3)
CAddEvent(FXVAR, 20, screen, BOOL, nil, nil, "Glow", true)

-- Stripes break up into a mosaic on layer 6: the tegula plug-in's tiles shrink away as its "Intens" ramps
-- from 0 to 1; halfway the tiles start to shrink in width only.
local mosaic = CLoadFX("mosaic.xml")
CAddEvent(SHOW, 12.5, mosaic, 6)
CAddEvent(FILTERVAR, 13, mosaic, FLOAT, "Intens", 0, 1, 6)
CAddEvent(FILTERVAR, 16, mosaic, INT, "Type", 1)
CAddEvent(HIDE, 19.5, mosaic)

-- Pixelate, scanner, colour split, distortion, heat and sprites, in layers 6 to 8 around the mosaic.
dofile("imagefilters.lua")

-- The 3D passage, from 19.5 s on layer 3: the slides and the logo make way for it.
CAddEvent(HIDE, 19.5, slides)
CAddEvent(HIDE, 19.5, logo)
dofile("stage.lua")
