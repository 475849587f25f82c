// Casts of arrays to scalars, vectors, matrices and other arrays take the array's first components in memory
// order: of scalar and vector elements, 1-D and 2-D, small and large, sized by literals or named constants,
// parameters and locals; in vertex and pixel shaders.
static const int N = 2;
float Weights[4] = { 0.25, 0.5, 0.75, 1 };

float4 Cast(float4 base)
{
  float a[4] = { base.x, 0.5, 0.75, 1 };
  float4 v = (float4)a;
  float2 b[N] = { 0.5, 0.25, 1, 0 };
  float3 w = (float3)b;
  float s = (float)Weights;
  float e[2] = { 2, 3 };
  int c[2] = (int[2])e;
  float2x2 m = (float2x2)Weights;
  float grid[2][2] = { 0, 0.125, 0.5, 1 };
  float2 g = (float2)grid;
  float ramp[5][4] = { 0.125, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
  float r = (float)ramp;
  return float4(v.x + v.y, w.y + g.y + r, (s + m[1][0]) * 0.5 + c[1] * 0.125, 1);
}

void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0)
{
  o = p;
  c = Cast(float4(0, 0, 0, 0));
}

float4 PS() : COLOR { return Cast(float4(0.25, 0, 0, 0)); }
float4 Colour(float4 c : COLOR0) : COLOR { return c; }

technique Sm2 { pass { PixelShader = compile ps_2_0 PS(); } }
technique Sm3 { pass { PixelShader = compile ps_3_0 PS(); } }
technique Vertex { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 Colour(); } }
