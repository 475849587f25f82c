// The layer's opacity follows the music's lowest band; Intensity blends from steady (0) to the pulse (1).
float Alpha : ALPHA;
float Level : WAVEFREQ1;
float Intensity : VAR1;
sampler2D Layer : register(s0);

float4 Pulse(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv);
  return float4(c.rgb, c.a * Alpha * lerp(1, saturate(Level * 2), Intensity));
}

technique Pulse { pass P { PixelShader = compile ps_2_0 Pulse(); } }
