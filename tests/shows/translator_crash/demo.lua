-- A red layer under a white one at half opacity drawn through a shader filter whose only shader makes the
-- translator crash (the test sets the workers' fault hook): the filter falls back to the plain one.
CInit(2, 0, 1)
local red = CLoadFX("red.xml")
local white = CLoadFX("white.xml")
CAddEvent(0, 0, red, 0)
CAddEvent(0, 0, white, 1)
CAddEvent(4, 0, white, 0.5, 0.5, 0.1)
