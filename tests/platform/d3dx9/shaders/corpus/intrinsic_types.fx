// Intrinsics over every type Direct3D 9 takes them: component-wise functions of matrices (also mixed with
// scalars), any of a scalar, frexp and normalize of scalars; in vertex and pixel shaders.
float K = 1;
float2x2 M = { 1.5, -0.5, 0.25, 2 };

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  float2x2 s = saturate(M);
  c = float4(s[1][0], s[0][0], abs(M)[0][1], 1);
}

float4 PS(float4 c : COLOR0) : COLOR
{
  float2x2 s = saturate(M);
  float2x2 l = lerp(M, 0, 0.5);
  float2x2 top = max(M, 0);
  float e;
  float m = frexp(3.0, e);
  float n = normalize(-2.0);
  float r = any(K) ? 0.5 : 0;
  return float4(s[1][0] + l[1][0], r, m * 0.25 * e + top[0][1] + (n + 1) + c.x * 0, 1);
}

float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Pixel { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 Colour(); } }
