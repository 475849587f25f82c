-- A red layer processed by the FreeFrame plug-in "fault" (the test copies one of its misbehaving plug-ins into
-- filters/ under that name), under a white layer at half opacity drawn by the plain filter. The plug-in inverts
-- its frames until it fails: from then on the red layer is drawn by the plain filter and the show plays on.
CInit(2, 0, 1)
local red = CLoadFX("red.xml")
local white = CLoadFX("white.xml")
CAddEvent(0, 0, red, 0)
CAddEvent(0, 0, white, 1)
CAddEvent(4, 0, white, 0.5, 0.5, 0.1)
