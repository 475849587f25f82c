-- vexa-check finds: an event kind that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(12, 1, color)
