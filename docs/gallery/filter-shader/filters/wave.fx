// Shifts each row of the layer sideways along a sine wave that travels with the layer's time.
float Alpha : ALPHA;
float Time : TIME;
float Amplitude : VAR1;
sampler2D Layer : register(s0);

float4 Wave(float2 uv : TEXCOORD0) : COLOR0 {
  uv.x += Amplitude * sin(uv.y * 9 + Time * 6);
  float4 c = tex2D(Layer, uv);
  return float4(c.rgb, c.a * Alpha);
}

technique Wave { pass P { PixelShader = compile ps_2_0 Wave(); } }
