-- vexa-check finds: a single backslash in a file name
CInit(4, 0, 2, false)
local color = CLoadFX("sub\color.xml")
CAddEvent(0, 0, color, 0)
