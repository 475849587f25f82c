-- vexa-check finds: music that does not decode
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CLoadMusic("music.ogg")
