-- vexa-check finds: a filter variable that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(9, 1, color, 0, "Tecnique", 1)
