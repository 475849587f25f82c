-- Three pictures stepped through by the image FX's own timed commands, which loop back at 1.51 s.
CInit(3, 0, 1)
local slides = CLoadFX("slides.xml")
CAddEvent(0, 0, slides, 0)
