-- Two seconds of a checker board under a logo gliding through a heat haze, whose filter feeds each frame's picture
-- into the next. The haze is in a layer from 0.5 s until it has faded out after 1.2 s. The test writes music.wav.
CInit(2, 0, 2)
CLoadMusic("music.wav")
local SHOW, HIDE, FXVAR = 0, 1, 8
local FLOAT = 1
local back = CLoadFX("checker.xml")
local heat = CLoadFX("heat.xml")
CAddEvent(SHOW, 0, back, 0)
CAddEvent(FXVAR, 0, heat, FLOAT, "Image", "logo.png", "SpeedX", 40)
CAddEvent(SHOW, 0.5, heat, 2)
CAddEvent(HIDE, 1.2, heat)
