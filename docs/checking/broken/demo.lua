-- A show with five mistakes, for the guide's page on checking a show.
CInit(4, 0, 2, false)
local sky = CLoadFX("sky.xml")
local glow = CLoadFX("glow.xml")
CAddEvent(0, 0, sky, 0)
CAddEvent(0, 0.5, glow, 10)
CAddEvent(8, 1, sky, 1, nil, nil, "Bleu", 1)
CAddEvent(4, -1, glow, 0.5)
CAddEvent(1, 3, glow)
