-- vexa-check finds: a start time that is not a number
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, "soon", color, 0)
