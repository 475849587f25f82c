-- FXScreen in the overlay layer 9 grabs the picture the layers below composed (a disc over a checker board):
-- from 0.5 s it pixelates the grab ever coarser, from 1 s it makes it glow instead.
-- picture fx-screen-pixelate at: 0.4 0.8 0.9 1
-- picture fx-screen-glow at: 0.4 1.45
CInit(1.5, 0, 3, false)
local checker = CLoadFX("checker.xml")
local disc = CLoadFX("disc.xml")
local screen = CLoadFX("screen.xml")
local SHOW, FXVAR = 0, 8
local FLOAT, BOOL = 1, 2
CAddEvent(FXVAR, 0, disc, FLOAT, "Image", "disc.png", "PosIniX", 20)
CAddEvent(SHOW, 0, checker, 0)
CAddEvent(SHOW, 0, disc, 1)
CAddEvent(SHOW, 0.5, screen, 9)
CAddEvent(FXVAR, 0.5, screen, FLOAT, nil, nil, "PixIntens", 0, 0.9, 0.5)
CAddEvent(FXVAR, 1, screen, BOOL, nil, nil, "Pixelate", false)
CAddEvent(FXVAR, 1, screen, BOOL, nil, nil, "Glow", true)
