// Second step of the heat haze: the image of "heat1.fx" on texture stage 0 drawn with the layer's alpha (ALPHA);
// the blend states the filter set for the layer stay as they are. Hot parts glow faintly warmer.
float Alpha : ALPHA;
sampler2D Heat : register(s0);

float4 Heat2(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Heat, uv);
  float3 warm = c.rgb + float3(0.12, 0.04, 0.0) * c.a;
  return float4(saturate(warm), Alpha);
}

technique Heat2 {
  pass P0 {
    PixelShader = compile ps_2_0 Heat2();
  }
}
