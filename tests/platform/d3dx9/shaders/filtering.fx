// The same sampler read with point and with linear magnification, chosen by technique.
texture Source;
sampler2D PointImage = sampler_state { Texture = <Source>; MagFilter = POINT; MinFilter = POINT; AddressU = CLAMP; };
sampler2D LinearImage = sampler_state { Texture = (Source); MagFilter = LINEAR; MinFilter = LINEAR; AddressU = CLAMP; };

float4 PointPS(float2 uv : TEXCOORD0) : COLOR { return tex2D(PointImage, uv); }
float4 LinearPS(float2 uv : TEXCOORD0) : COLOR { return tex2D(LinearImage, uv); }

technique Point { pass { PixelShader = compile ps_2_0 PointPS(); } }
technique Linear { pass { PixelShader = compile ps_2_0 LinearPS(); } }
