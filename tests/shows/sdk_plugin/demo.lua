-- Two plug-in filters: the engine's own tegula (at "Intens" 0 it gives the green layer back) and negative,
-- built by the test against the installed SDK and copied into filters/, which draws the red layer's
-- complement over the left half of the screen only (its "Side" option). Underneath, a blue layer names its
-- plug-in by a path: refused, it is drawn by the plain filter and hidden by the green one.
CInit(1, 0, 1)
local blue = CLoadFX("blue.xml")
local green = CLoadFX("green.xml")
local red = CLoadFX("red.xml")
CAddEvent(0, 0, blue, 0)
CAddEvent(0, 0, green, 1)
CAddEvent(0, 0, red, 2)
