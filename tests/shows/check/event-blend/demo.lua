-- vexa-check finds: a blend mode past the last
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(5, 1, color, 9)
