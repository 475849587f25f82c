-- FXScreen in the overlay layer 9 grabs the picture the layers below composed (a disc over a checker board)
-- and makes it glow.
-- picture at: 0.4 1
CInit(1, 0, 3, false)
local checker = CLoadFX("checker.xml")
local disc = CLoadFX("disc.xml")
local screen = CLoadFX("screen.xml")
local SHOW, FXVAR = 0, 8
local FLOAT = 1
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "PosIniX", 20)
CAddEvent(SHOW, 0, checker, 0)
CAddEvent(SHOW, 0, disc, 1)
CAddEvent(SHOW, 0.5, screen, 9)
