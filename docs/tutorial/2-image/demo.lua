-- Step 2: a picture over the colour, added to it.
CInit(2, 0, 2, false)
local night = CLoadFX("night.xml")
local disc = CLoadFX("disc.xml")
CAddEvent(0, 0, night, 0)
CAddEvent(0, 0.5, disc, 1) -- layer 1 is drawn over layer 0
