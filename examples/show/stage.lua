-- The 3D passage, read by demo.lua: from 19.5 s a night scene fades in on layer 3 over the gradient. A chrome
-- ball reflects the gradient over a chequered floor that fades into fog, two striped columns twist and
-- wobble, a ring of lights turns high above, one warm light comes up; the cameras cut from the timeline and from
-- the effect's own commands (Layouts/stage.xml). The screen grab in the overlay layer (demo.lua) glows over
-- it. The build converts the scene from models/stage.gltf.
local SHOW, HIDE, ALPHA, FILTER, FXVAR, FILTERVAR = 0, 1, 4, 7, 8, 9
local INT, FLOAT, BOOL = 0, 1, 2

local stage = CLoadFX("stage.xml")
CAddEvent(SHOW, 19.5, stage, 3)
CAddEvent(ALPHA, 19.5, stage, 0, 1, 1)
CAddEvent(FXVAR, 19.5, stage, FLOAT, "Lights", "1", "Intens", 0, 0.45, 2)

-- Camera cuts: to the close camera at 23.5 s, then the effect's commands step on (25.5 s, 27.5 s), and back to
-- the flight for the finale.
CAddEvent(FXVAR, 23.5, stage, INT, nil, nil, "Camera", 1)
CAddEvent(FXVAR, 28.5, stage, INT, nil, nil, "Camera", 0)

-- Trails while the low camera watches the columns bend (from half a second after the cut to it, so the close
-- camera's picture does not linger).
CAddEvent(FXVAR, 26, stage, BOOL, nil, nil, "Motion Blur", true)
CAddEvent(FXVAR, 27.5, stage, BOOL, nil, nil, "Motion Blur", false)

-- The columns twist harder; the picture splits into its colours before the closing fade.
CAddEvent(FXVAR, 21, stage, FLOAT, "Objects", "Column", "MorphY", 0.3, 0.6, 4)
CAddEvent(FILTER, 28.5, stage, "rgb.xml")
CAddEvent(FILTERVAR, 28.5, stage, FLOAT, "IntensX", 0, 400, 2)
