-- vexa-check finds: an FX id that names no effect
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color + 1, 0)
