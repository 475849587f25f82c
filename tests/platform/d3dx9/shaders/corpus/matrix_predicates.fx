// isnan, isinf and isfinite take scalars, vectors and matrices; of a matrix they give a boolean matrix element
// by element, read as conditions, by any and all, and as 0 and 1; boolean matrix parameters alike; in vertex
// and pixel shaders.
float2x2 M = { 1, 2, 3, 4 };
bool2x2 Mask = { true, false, false, true };

float4 Classify()
{
  bool2x2 nan = isnan(M);
  bool2x2 inf = isinf(M);
  bool2x2 finite = isfinite(M);
  bool2 row = isnan(M[0]);
  float r = nan[0][1] ? 0.25 : 0;
  float g = (any(inf) ? 0.25 : 0) + inf[1][0] * 0.5;
  float b = all(finite) ? 1 : (finite[1][1] ? 0.5 : 0.25);
  return float4(r + row.y * 0.25, g, Mask[1][1] ? b : 0, 1);
}

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  c = Classify();
}

float4 PS() : COLOR { return Classify(); }
float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Colour(); } }
