// Draws the layer with its opacity following the music's lowest band, where the bundled track's kick drum
// sits. Gain lifts the band's peaks to full opacity; Intensity blends from a steady layer (0) to the pulse (1).
float Alpha : ALPHA;
float Level : WAVEFREQ1;
float Gain : VAR1;
float Intensity : VAR2;
sampler2D Layer : register(s0);

float4 Pulse(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2D(Layer, uv);
  float pulse = lerp(1, saturate(Level * Gain), Intensity);
  return float4(c.rgb, c.a * Alpha * pulse);
}

technique Pulse { pass P { PixelShader = compile ps_2_0 Pulse(); } }
