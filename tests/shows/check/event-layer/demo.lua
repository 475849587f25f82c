-- vexa-check finds: a layer past the last
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 10)
