-- Played by OSC: red from the start, everything else comes from the messages.
CInit(1000, 0, 2, false)
local red = CLoadFX('red.xml')
CLoadFX('blue.xml')
CAddEvent(0, 0, red, 0)
