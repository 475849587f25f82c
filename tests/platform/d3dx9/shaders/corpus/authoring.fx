// Written on Windows: a byte-order mark, an include through the engine's "shaders:" search root, type names as
// the Direct3D compiler takes them, and a sampler whose state block has no "= sampler_state".
#include "shaders:include/colour_library.fxh"

Matrix ColourMatrix;
texture Picture;
sampler2D PictureSampler { Texture = <Picture>; MinFilter = Point; MagFilter = Point; };

color4 PS(float2 uv : TEXCOORD0) : COLOR { return Tint(tex2D(PictureSampler, uv), ColourMatrix); }

technique Authoring { pass { PixelShader = compile ps_2_0 PS(); } }
