-- vexa-check finds: an absolute Windows path
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvent(0, 0, color, 0)
CLoadMusic("C:\\Shows\\music.ogg")
