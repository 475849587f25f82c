-- FilterPixelate: the gradient in ever coarser pixels as Intens ramps from 0 to 1 over a second.
-- picture at: 0.4 0.8 1.1 1.4
CInit(1.4, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
local SHOW, FILTERVAR = 0, 9
local FLOAT = 1
CAddEvent(SHOW, 0, gradient, 0)
CAddEvent(FILTERVAR, 0.4, gradient, FLOAT, "Intens", 0, 1, 1)
