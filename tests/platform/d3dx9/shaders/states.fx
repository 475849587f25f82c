// A pass that changes blending, depth and culling; End must put them back.
float4 Color = { 0.25, 0.5, 0.0, 1.0 };
bool Additive = true;

float4 ColorPS() : COLOR { return Color; }

technique AddColor {
  pass P0 {
    AlphaBlendEnable = <Additive>;
    SrcBlend = One;
    DestBlend = One;
    ZEnable = False;
    ZWriteEnable = false;
    CullMode = None;
    ColorWriteEnable = Red | Green | Blue;
    PixelShader = compile ps_2_0 ColorPS();
  }
}
