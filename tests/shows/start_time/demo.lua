-- The show starts at 10 s; both effects were shown at 5 s, so they fade in from the first frame and their own
-- time starts at 0. Layer 1 adds its TIME constant to the blue channel.
CInit(11, 10, 2)
local red = CLoadFX("red.xml")
local clock = CLoadFX("time.xml")
CAddEvent(0, 5, red, 0)
CAddEvent(0, 5, clock, 1)
