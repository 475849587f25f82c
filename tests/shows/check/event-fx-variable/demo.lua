-- vexa-check finds: an effect variable that does not exist
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(8, 1, color, 1, nil, nil, "Rde", 1)
