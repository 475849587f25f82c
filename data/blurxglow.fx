// First step of the pixel glow: the bright parts of the image on texture stage 0, blurred horizontally with nine
// taps one target pixel apart (INVSCREENW). The glow pass adds the result, blurred vertically by "blury.fx", over
// the layer with its intensity; alpha is 1 so that the intensity alone weights it.
float InvScreenW : INVSCREENW;
sampler2D Image : register(s0);

float3 Bright(float2 uv) {
  float3 c = tex2D(Image, uv).rgb;
  float luminance = dot(c, float3(0.299, 0.587, 0.114));
  return c * saturate((luminance - 0.35) * 2.0);
}

float4 BlurXGlow(float2 uv : TEXCOORD0) : COLOR0 {
  float3 c = Bright(uv) * 0.2734375;
  c += (Bright(uv + float2(InvScreenW, 0)) + Bright(uv - float2(InvScreenW, 0))) * 0.21875;
  c += (Bright(uv + float2(InvScreenW * 2, 0)) + Bright(uv - float2(InvScreenW * 2, 0))) * 0.109375;
  c += (Bright(uv + float2(InvScreenW * 3, 0)) + Bright(uv - float2(InvScreenW * 3, 0))) * 0.03125;
  c += (Bright(uv + float2(InvScreenW * 4, 0)) + Bright(uv - float2(InvScreenW * 4, 0))) * 0.00390625;
  return float4(c * 1.5, 1.0);
}

technique BlurXGlow {
  pass P0 {
    CullMode = None;
    ZEnable = False;
    AlphaBlendEnable = False;
    PixelShader = compile ps_2_0 BlurXGlow();
  }
}
