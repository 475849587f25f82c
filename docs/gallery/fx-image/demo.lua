-- FXImage: one picture, stretched over the whole screen (StretchMode Fill).
CInit(0.5, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
CAddEvent(0, 0, gradient, 0)
