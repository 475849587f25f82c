-- Blend mode Invert (3): a disc drawn over a gradient.
CInit(0.5, 0, 2, false)
local back = CLoadFX("back.xml")
local front = CLoadFX("front.xml")
CAddEvent(0, 0, back, 0)
CAddEvent(8, 0, front, 0, "Image", "disc.png", "PosIniX", 20)
CAddEvent(0, 0, front, 1)
