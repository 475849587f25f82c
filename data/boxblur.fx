// A 3 x 3 box blur of the image on texture stage 0, one target pixel per tap (INVSCREENW, INVSCREENH).
float InvScreenW : INVSCREENW;
float InvScreenH : INVSCREENH;
sampler2D Image : register(s0);

float4 BoxBlur(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = 0;
  for (int y = -1; y <= 1; y++)
    for (int x = -1; x <= 1; x++)
      c += tex2D(Image, uv + float2(x * InvScreenW, y * InvScreenH));
  return c / 9.0;
}

technique BoxBlur {
  pass P0 {
    CullMode = None;
    ZEnable = False;
    AlphaBlendEnable = False;
    PixelShader = compile ps_2_0 BoxBlur();
  }
}
