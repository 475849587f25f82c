-- vexa-check finds: a layout that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("colour.xml")
CAddEvent(0, 0, color, 0)
