-- FilterDll with the sample plug-in tegula: the gradient breaks up into shrinking tiles as "Intens" ramps from
-- 0 to 1; from 1 s the tiles shrink in width only ("Type" 1, Stretch W).
-- picture at: 0.4 0.8 1.2 1.6
CInit(2, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
local SHOW, FILTERVAR = 0, 9
local INT, FLOAT = 0, 1
CAddEvent(SHOW, 0, gradient, 0)
CAddEvent(FILTERVAR, 0.4, gradient, FLOAT, "Intens", 0, 1, 1.6)
CAddEvent(FILTERVAR, 1, gradient, INT, "Type", 1)
