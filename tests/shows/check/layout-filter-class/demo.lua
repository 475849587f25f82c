-- vexa-check finds: a filter class key that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
