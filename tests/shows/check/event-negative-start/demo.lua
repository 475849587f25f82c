-- vexa-check finds: an event with a negative start
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(4, -1, color, 0.5)
CAddEvent(1, 2, color)
CAddEvent(0, 3, color, 1)
