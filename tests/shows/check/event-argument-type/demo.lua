-- vexa-check finds: an argument of the wrong type
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, "top")
