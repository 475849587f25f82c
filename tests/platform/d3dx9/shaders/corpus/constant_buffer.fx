// A cbuffer block in an fx_2_0 effect: its members are ordinary parameters.
cbuffer Material : register(b0)
{
  float4 Tint = float4(0.5, 0.25, 1, 1);
  float Gain;
};

float4 PS() : COLOR { return Tint * Gain; }

technique Buffered { pass { PixelShader = compile ps_2_0 PS(); } }
