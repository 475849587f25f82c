sampler2D image : register(s0);
float4 tint : register(c0);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(image, uv) * tint; }
