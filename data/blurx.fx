// Horizontal blur of the image on texture stage 0: nine taps one target pixel apart (INVSCREENW is the inverse
// width of the current target), binomial weights. Alpha is blurred like the colour.
float InvScreenW : INVSCREENW;
sampler2D Image : register(s0);

float4 BlurX(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Image, uv) * 0.2734375;
  c += (tex2D(Image, uv + float2(InvScreenW, 0)) + tex2D(Image, uv - float2(InvScreenW, 0))) * 0.21875;
  c += (tex2D(Image, uv + float2(InvScreenW * 2, 0)) + tex2D(Image, uv - float2(InvScreenW * 2, 0))) * 0.109375;
  c += (tex2D(Image, uv + float2(InvScreenW * 3, 0)) + tex2D(Image, uv - float2(InvScreenW * 3, 0))) * 0.03125;
  c += (tex2D(Image, uv + float2(InvScreenW * 4, 0)) + tex2D(Image, uv - float2(InvScreenW * 4, 0))) * 0.00390625;
  return c;
}

technique BlurX {
  pass P0 {
    CullMode = None;
    ZEnable = False;
    AlphaBlendEnable = False;
    PixelShader = compile ps_2_0 BlurX();
  }
}
