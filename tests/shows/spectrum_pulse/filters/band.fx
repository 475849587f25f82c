float Alpha : ALPHA;
float Level : WAVEFREQ1;
sampler2D Layer : register(s0);

float4 Band(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv);
  return float4(c.rgb, c.a * Alpha * Level);
}

technique Band { pass P { PixelShader = compile ps_2_0 Band(); } }
