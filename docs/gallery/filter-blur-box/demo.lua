-- FilterBlur, BlurType 1 (Box): the checker board blurred.
CInit(0.5, 0, 1, false)
local checker = CLoadFX("checker.xml")
-- The blur works on the picture's own texture: a ramp of its speed (0 to 0) redraws it every frame, so each
-- frame blurs the picture afresh rather than the last frame's blur.
CAddEvent(8, 0, checker, 1, "Image", "checker.png", "SpeedX", 0, 0, 1)
CAddEvent(0, 0, checker, 0)
