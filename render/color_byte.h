#pragma once
// Colour channels given as floats (sliders, fog colours) become the bytes of a D3DCOLOR.
#include <cstdint>

// The low 8 bits of the truncated product with 255: values beyond 0..1 wrap rather than saturate. Past int's
// range (or not a number) the x86 conversion gives 0x80000000, whose low byte is 0; said without the undefined cast.
uint32_t ColorByte(float value);
