// First step of the heat haze. Stage 0 holds the layer now, stage 1 the layer a frame ago, stage 2 the last heat
// image. Heat rises where the picture moves and cools slowly (kept in alpha); the colour is the current layer seen
// through a shimmer as strong as the heat.
float Time : TIME;
float InvScreenW : INVSCREENW;
float InvScreenH : INVSCREENH;
sampler2D Current : register(s0);
sampler2D Previous : register(s1);
sampler2D LastHeat : register(s2);

float4 Heat1(float2 uv : TEXCOORD0) : COLOR0 {
  float3 now = tex2D(Current, uv).rgb;
  float3 before = tex2D(Previous, uv).rgb;
  // Heat drifts upwards as it cools.
  float lastHeat = tex2D(LastHeat, uv + float2(0, InvScreenH * 2)).a;
  float heat = saturate(max(length(now - before) * 2.0, lastHeat * 0.94));
  float2 shimmer = float2(sin(uv.y * 90.0 + Time * 7.0), cos(uv.x * 70.0 + Time * 5.0));
  float2 offset = shimmer * heat * float2(InvScreenW, InvScreenH) * 6.0;
  return float4(tex2D(Current, uv + offset).rgb, heat);
}

technique Heat1 {
  pass P0 {
    CullMode = None;
    ZEnable = False;
    AlphaBlendEnable = False;
    PixelShader = compile ps_2_0 Heat1();
  }
}
