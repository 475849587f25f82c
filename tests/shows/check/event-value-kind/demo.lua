-- vexa-check finds: a value of the wrong kind
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CAddEvent(8, 1, color, 0, nil, nil, "Red", 1)
