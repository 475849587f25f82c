// Multiplies the layer by the filter's first extra texture, which the engine binds to sampler register s1.
float Alpha : ALPHA;
sampler2D Layer : register(s0);
sampler2D Stripes : register(s1);

float4 Blinds(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv) * tex2D(Stripes, uv);
  return float4(c.rgb, c.a * Alpha);
}

technique Blinds { pass P { PixelShader = compile ps_2_0 Blinds(); } }
