-- A 3D scene of two lit squares a hundred units apart, one camera on each, over a dark red background. The
-- timeline looks through the second camera at 1 s; the effect's own command switches back at 2 s.
CInit(3, 0, 1)
local scene = CLoadFX("scene.xml")
local FXVAR, INT = 8, 0
CAddEvent(0, 0, scene, 0)
CAddEvent(FXVAR, 1, scene, INT, nil, nil, "Camera", 1)
