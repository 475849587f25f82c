-- FilterSpriter: the gradient rebuilt from sparks on the coarsest grid (Resolution 0), one per sample, sized by
-- its brightness; Max Size ramps from 0.2 to 1. Sizes are pixels of a 1024-pixel-wide picture, so on this small
-- screen the sparks are small.
-- picture at: 0.5 1 1.5
CInit(1.5, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
local SHOW, FILTERVAR = 0, 9
local FLOAT = 1
CAddEvent(SHOW, 0, gradient, 0)
CAddEvent(FILTERVAR, 0, gradient, FLOAT, "Resolution", 0)
CAddEvent(FILTERVAR, 0, gradient, FLOAT, "Min Size", 0.3)
CAddEvent(FILTERVAR, 0.5, gradient, FLOAT, "Max Size", 0.2, 1, 1)
