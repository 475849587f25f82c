-- vexa-check finds: a script without CInit
local color = CLoadFX("color.xml")
