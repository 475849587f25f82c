-- FilterShader techniques: the first technique (Grey), then the second (Negative) from 0.5 s.
-- picture at: 0.4 1
CInit(1, 0, 1, false)
local gradient = CLoadFX("gradient.xml")
CAddEvent(0, 0, gradient, 0)
CAddEvent(9, 0.5, gradient, 0, "Technique", 1) -- kind 9 sets a filter variable; 0 says the value is an integer
