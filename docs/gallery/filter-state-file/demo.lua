-- FilterShader with a render-state file: texture stage 1 multiplies the layer by stripes, without a shader.
CInit(0.5, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
CAddEvent(0, 0, gradient, 0)
