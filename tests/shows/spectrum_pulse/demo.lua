-- A white layer whose opacity is the music's lowest band; the test writes music.wav next to this script.
CInit(4, 0, 1, false)
CLoadMusic("music.wav")
local white = CLoadFX("white.xml")
CAddEvent(0, 0, white, 0)
