#pragma once
// Work the engine leaves out because it changes no pixel and nothing a later frame reads: objects evaluated only
// when drawn, still geometry kept on the device, layers that cannot show left undrawn. Switched off (the debug
// option "--draw-everything"), every frame is worked out in full: the frames must be the very same bytes.
inline bool g_SkipUnneededWork = true;
