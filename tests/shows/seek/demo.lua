-- Everything a seek has to reproduce, without feedback: stepped pictures driven by the image FX's own timed
-- commands and a speed change, an opacity ramp in progress, and a cross-fade.
CInit(4, 0, 4)
local slides = CLoadFX("slides.xml")
local white = CLoadFX("white.xml")
local red = CLoadFX("red.xml")
local blue = CLoadFX("blue.xml")
CAddEvent(0, 0, slides, 0)
CAddEvent(0, 0, white, 1)
CAddEvent(4, 0, white, 0, 0.6, 2)
CAddEvent(3, 1, slides, 2)
CAddEvent(0, 0.2, red, 2)
CAddEvent(4, 0.2, red, 0.5)
CAddEvent(0, 1.5, blue, 2)
