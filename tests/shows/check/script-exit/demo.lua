-- vexa-check finds: a script that ends the player
CInit(4, 0, 2, false)
local color = CLoadFX("color.xml")
os.exit(0)
CAddEvent(0, 0, color, 0)
