-- FilterShader with an extra texture: the layer seen through stripes.
CInit(0.5, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
CAddEvent(0, 0, gradient, 0)
