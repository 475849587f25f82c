// Vertical blur of the image on texture stage 0: nine taps one target pixel apart (INVSCREENH is the inverse
// height of the current target), binomial weights. Alpha is blurred like the colour.
float InvScreenH : INVSCREENH;
sampler2D Image : register(s0);

float4 BlurY(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Image, uv) * 0.2734375;
  c += (tex2D(Image, uv + float2(0, InvScreenH)) + tex2D(Image, uv - float2(0, InvScreenH))) * 0.21875;
  c += (tex2D(Image, uv + float2(0, InvScreenH * 2)) + tex2D(Image, uv - float2(0, InvScreenH * 2))) * 0.109375;
  c += (tex2D(Image, uv + float2(0, InvScreenH * 3)) + tex2D(Image, uv - float2(0, InvScreenH * 3))) * 0.03125;
  c += (tex2D(Image, uv + float2(0, InvScreenH * 4)) + tex2D(Image, uv - float2(0, InvScreenH * 4))) * 0.00390625;
  return c;
}

technique BlurY {
  pass P0 {
    CullMode = None;
    ZEnable = False;
    AlphaBlendEnable = False;
    PixelShader = compile ps_2_0 BlurY();
  }
}
