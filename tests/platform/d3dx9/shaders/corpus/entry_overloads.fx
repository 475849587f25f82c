// Overloaded entry functions: compile picks the overload whose uniform parameters its arguments fill; ordinary
// calls pick theirs by argument type.
float Shade(float x) { return x; }
float Shade(float2 x) { return x.x + x.y; }

float4 PS(float2 uv : TEXCOORD0, uniform bool tint) : COLOR
{
  return tint ? float4(1, Shade(float2(0.25, 0.25)), 0, 1) : float4(0, 0, 1, 1);
}
float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(Shade(0.25), 0, 0, 1); }
float4 PS(float2 uv : TEXCOORD0, uniform float a, uniform float b) : COLOR { return float4(a, b, 0, 1); }

technique Plain { pass { PixelShader = compile ps_2_0 PS(); } }
technique Tinted { pass { PixelShader = compile ps_2_0 PS(true); } }
technique Untinted { pass { PixelShader = compile ps_3_0 PS(false); } }
technique Pair { pass { PixelShader = compile ps_2_0 PS(0.5, 0.75); } }
