-- The installed plug-ins: the engine's tegula (at "Intens" 0 it gives the green layer back) and negative,
-- built by the package test against the installed SDK and copied into filters/, which draws the red layer's
-- complement over the left half of the screen only (its "Side" option).
CInit(1, 0, 1)
local green = CLoadFX("green.xml")
local red = CLoadFX("red.xml")
CAddEvent(0, 0, green, 1)
CAddEvent(0, 0, red, 2)
