// Casts to arrays: a scalar fills every element, a vector gives its components; in both shader models.
float Level = 0.25;

float4 PS() : COLOR
{
  float one[1] = (float[1])Level;
  float3 v = float3(0.5, 0.75, 1);
  float three[3] = (float[3])v;
  int two[2] = (int[2])2;
  return float4(one[0], three[1], two[1] * 0.125, 1);
}

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
