-- FilterDist's four types in turn, half a second each, at Intens 1: the checker board distorted.
-- picture filter-dist-crystal at: 0.45
-- picture filter-dist-circcrystal at: 0.95
-- picture filter-dist-sin at: 1.45
-- picture filter-dist-polar at: 1.95
CInit(2, 0, 1, false)
local checker = CLoadFX("checker.xml")
local SHOW, FILTERVAR = 0, 9
local INT, FLOAT = 0, 1
CAddEvent(SHOW, 0, checker, 0)
CAddEvent(FILTERVAR, 0, checker, FLOAT, "Intens", 1)
CAddEvent(FILTERVAR, 0, checker, FLOAT, "Var 1", 0.3)
CAddEvent(FILTERVAR, 0, checker, FLOAT, "Var 2", 0.3)
CAddEvent(FILTERVAR, 0, checker, FLOAT, "Var 3", 0.4)
CAddEvent(FILTERVAR, 0, checker, FLOAT, "Var 4", 0.3)
CAddEvent(FILTERVAR, 0.5, checker, INT, "Type", 1)
CAddEvent(FILTERVAR, 1, checker, INT, "Type", 2)
CAddEvent(FILTERVAR, 1.5, checker, INT, "Type", 3)
CAddEvent(FILTERVAR, 1.5, checker, FLOAT, "Var 1", 0.5) -- polar: the distance from the centre, once
CAddEvent(FILTERVAR, 1.5, checker, FLOAT, "Var 2", 1)   -- polar: the angle, once round
