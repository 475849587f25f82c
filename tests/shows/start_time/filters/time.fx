float Time : TIME;

float4 Clock(float2 uv : TEXCOORD0) : COLOR0 { return float4(0, 0, Time, 1); }

technique Clock { pass P { PixelShader = compile ps_2_0 Clock(); } }
