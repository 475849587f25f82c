-- vexa-check finds: a misspelt host function
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
CAddEvnet(0, 0, color, 0)
