-- vexa-check finds: a technique past the list
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(9, 1, color, 0, "Technique", 2)
