// Two techniques over one layer: the filter's "Technique" variable picks one by its position.
float Alpha : ALPHA;
sampler2D Layer : register(s0);

float4 Grey(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv);
  return float4(dot(c.rgb, float3(0.3, 0.59, 0.11)).xxx, c.a * Alpha);
}

float4 Negative(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv);
  return float4(1 - c.rgb, c.a * Alpha);
}

technique Grey { pass P { PixelShader = compile ps_2_0 Grey(); } }
technique Negative { pass P { PixelShader = compile ps_2_0 Negative(); } }
