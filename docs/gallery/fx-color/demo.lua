-- FXColor: orange from the layout, then its Blue variable ramps from 0 to 1 over a second.
-- picture at: 0.5 1 1.5
CInit(1.5, 0, 1, false)
local orange = CLoadFX("orange.xml")
CAddEvent(0, 0, orange, 0)
CAddEvent(8, 0.5, orange, 1, nil, nil, "Blue", 0, 1, 1) -- kind 8 on the FX's own variables: no group, no object
