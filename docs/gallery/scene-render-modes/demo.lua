-- A 3D scene's four render modes in turn, half a second each: one turning ball, lit from the upper left, drawn
-- as textured triangles, with its picture as a reflection (vertex normals, then face normals), and as point
-- sprites. The ball comes from models/modes.gltf, which the build converts into effects/modes/modes.scn.
-- picture scene-normal at: 0.45
-- picture scene-envmap at: 0.95
-- picture scene-envmapflat at: 1.45
-- picture scene-pointsprite at: 1.95
CInit(2, 0, 1, false)
local ball = CLoadFX("ball.xml")
local SHOW, FXVAR = 0, 8
local INT = 0
CAddEvent(SHOW, 0, ball, 0)
CAddEvent(FXVAR, 0.5, ball, INT, "Objects", "Ball", "RenderMode", 1) -- EnvMap
CAddEvent(FXVAR, 1, ball, INT, "Objects", "Ball", "RenderMode", 2)   -- EnvMapFlat
CAddEvent(FXVAR, 1.5, ball, INT, "Objects", "Ball", "RenderMode", 3) -- PointSprite
