-- vexa-check finds: a slider value written from 0 to 1
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
