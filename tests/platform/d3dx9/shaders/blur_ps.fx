// Post-processing with only a pixel shader: a 3-tap horizontal box blur of texture stage 0.
float InvWidth : INVSCREENW = 0.25;
texture Source;
sampler2D Image = sampler_state {
  Texture = <Source>;
  MinFilter = Point;
  MagFilter = Point;
  AddressU = Clamp;
  AddressV = Clamp;
};

float4 BlurPS(float2 uv : TEXCOORD0) : COLOR {
  float2 step = float2(InvWidth, 0);
  return (tex2D(Image, uv - step) + tex2D(Image, uv) + tex2D(Image, uv + step)) / 3;
}

technique Blur {
  pass P0 {
    PixelShader = compile ps_2_0 BlurPS();
  }
}
