-- A show with broken parts: what loads plays to the end, the rest is logged.
CInit(1, 0, 6)
local good = CLoadFX("good.xml")
CLoadFX("missing.xml")            -- no such layout
CLoadFX("malformed.xml")          -- not well-formed XML
CLoadFX("unknown.xml")            -- an FX class that does not exist
local pics = CLoadFX("pics.xml")  -- one image of its list is missing
CAddEvent(0, 0, good, 0)
CAddEvent(0, 0, pics, 1)
CAddEvent(7, 0.5, good, "nofilter.xml") -- no such filter file: the plain filter
CAddEvent(9, 0.5, good, 1, "Nothing", 1)
CAddEvent(42, 0.5, good)          -- an unknown kind is kept and never acts
undefined_function()              -- the script fails halfway
CAddEvent(1, 0.2, good)           -- never reached
