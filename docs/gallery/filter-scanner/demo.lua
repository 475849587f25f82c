-- FilterScanner: the checker board with its inset, a smaller copy of one region of it.
CInit(0.5, 0, 1, false)
local checker = CLoadFX("checker.xml")
CAddEvent(0, 0, checker, 0) -- kind 0: show in layer 0
