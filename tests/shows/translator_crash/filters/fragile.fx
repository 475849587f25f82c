sampler2D Layer : register(s0);

float4 Fragile(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(Layer, uv).bgra; }

technique Fragile
{
  pass P { PixelShader = compile ps_2_0 Fragile(); }
}
