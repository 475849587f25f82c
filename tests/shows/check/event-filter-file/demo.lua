-- vexa-check finds: a filter file in an event that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(7, 1, color, "blurr.xml")
