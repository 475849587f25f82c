// Expects the host program to define the profile and the pixel size, as engines do when they compile effects.
#ifndef PIXEL_SIZE
#error PIXEL_SIZE must be defined by the host
#endif
float4 PS() : COLOR { return float4(PIXEL_SIZE, 0, 0, 1); }
technique Host { pass { PixelShader = compile PROFILE PS(); } }
